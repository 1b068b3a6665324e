/*
 * Ends a run by reporting and then throwing FatalHaltError. The short FatalHalt forwards with
 * default reporting, which selects the console form.
 */
#include "services/fatal_halt.h"

#include <string>

namespace zarn {

namespace {

constexpr std::string_view kHaltText = "ERROR DETECTED PROGRAM HALTED";

}  // namespace

void WriteFatalReport(Host& host) {
  host.ConsoleWrite("\n? Error: " + std::string(kHaltText) + "\n");
  host.ConsoleWrite("  Error Code 01, Status 00\n");
}

void FatalHalt(Host& host) { FatalHalt(host, Reporting{}, {}); }

void FatalHalt(Host& host, const Reporting& reporting, std::string_view reason) {
  // Every form other than the console takes the single-line branch, where the fixed halt text
  // stands in for an empty reason.
  if (reporting.form == DiagnosticForm::kConsole) {
    if (!reason.empty()) host.ConsoleWrite(std::string(reason) + "\n");
    WriteFatalReport(host);
  } else {
    WriteProgramLine(host, "fatal error: " + std::string(reason.empty() ? kHaltText : reason));
  }
  throw FatalHaltError();
}

}  // namespace zarn
