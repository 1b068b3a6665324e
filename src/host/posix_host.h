// The real host: POSIX files, standard input/output, the system clock.
#pragma once

#include "host/host.h"

namespace zarn {

class PosixHost : public Host {
 public:
  std::unique_ptr<InputFile> openRead(const std::string& name) override;
  std::unique_ptr<OutputFile> create(const std::string& name) override;
  bool replaceFile(const std::string& name, std::string_view data) override;
  void consoleWrite(std::string_view text) override;
  void errorWrite(std::string_view text) override;
  bool consoleReadLine(std::string& line) override;
  std::tm now() override;
  std::string clockFault() override;
  std::string existingName(const std::string& name) override;
  ~PosixHost() override;
};

}  // namespace zarn
