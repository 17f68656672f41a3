// The fatal report as the death tests expect it. Its shape is FatalReport.inc, which the
// programs' tests read too (fatal_report.py).
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace testsupport {

inline constexpr std::string_view kFatalReportShape =
#include "FatalReport.inc"
    ;

// text as an extended regular expression that matches exactly it.
inline std::string RegexLiteral(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// All that a process ended by a failure of the given kind writes on standard error, as a
// death-test pattern: the report, naming the given file (any, if empty) and line (any, if 0).
// Under qemu-user the emulator adds a line of its own after it.
inline std::string FatalReport(std::string_view kind, std::string_view file = {}, int line = 0) {
  std::string pattern = RegexLiteral(kFatalReportShape);
  const std::pair<std::string_view, std::string> parts[] = {
      {"<kind>", RegexLiteral(kind)},
      {"<file>", file.empty() ? "[^\n]+" : RegexLiteral(file)},
      {"<line>", line == 0 ? "[0-9]+" : std::to_string(line)},
  };
  for (const auto& [name, part] : parts) pattern.replace(pattern.find(name), name.size(), part);
  return "^" + pattern + "(qemu: [^\n]*\n)?$";
}

}  // namespace testsupport
