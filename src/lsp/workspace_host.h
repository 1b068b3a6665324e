// The files an assembly for the editor reads: the buffers open in the editor first,
// then the files of the host below. Nothing the assembly writes reaches the host
// below: outputs, scratch files and messages are dropped, so an assembly for the
// editor never touches the disk but to read.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/host.h"

namespace zarn::lsp {

class WorkspaceHost final : public Host {
 public:
  explicit WorkspaceHost(Host& files) : files_(files) {}

  /// The open buffers by file name (as the server names files: absolute paths),
  /// shared with the server's documents: an assembly reads them without a copy.
  std::map<std::string, std::shared_ptr<const std::string>> buffers;

  std::unique_ptr<InputFile> OpenRead(const std::string& name, NulName nul, OpenError* why,
                                      std::string* reason) override;
  std::unique_ptr<OutputFile> Create(const std::string& name, NulName nul,
                                     std::string* reason) override;
  bool SameFile(const std::string& a, const std::string& b, NulName nul) override;
  void ConsoleWrite(std::string_view) override {}
  bool FlushConsole() override { return true; }
  void ErrorWrite(std::string_view) override {}
  bool ConsoleReadLine(std::string&) override { return false; }
  bool ConsoleInputIsTerminal() override { return false; }
  // The scratch files go where every output goes: nowhere.
  std::string MakeScratchDirectory(std::string*) override { return "zarnlsp-scratch"; }
  void RemoveScratchDirectory(const std::string&) override {}
  std::tm Now() override;
  std::string ClockFault() override { return {}; }
  bool RemoveFile(const std::string&, NulName, std::string*) override { return true; }
  bool ErrorIsTerminal() override { return false; }
  // Nothing is put in place, so there is nothing to hold the signals for.
  void HoldStopSignals() override {}
  void ReleaseStopSignals() override {}
  // The assemblies for the editor do not depend on the server's environment.
  bool EnvironmentVariable(const std::string&, std::string&) override { return false; }
  std::string ExistingName(const std::string& name, NulName nul) override;
  std::vector<std::string> ListFiles(const std::string& dir, std::size_t limit) override {
    return files_.ListFiles(dir, limit);
  }

  /// The text of `name`: its buffer, else the file below; false when neither is there.
  bool Read(const std::string& name, std::string& text);

 private:
  Host& files_;
};

}  // namespace zarn::lsp
