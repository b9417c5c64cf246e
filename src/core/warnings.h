// Warnings about odd data: one line "glozmu: ..." on stderr, and loading goes on. A fuzz target feeds
// millions of odd inputs a minute; it turns the lines off so the time goes to the parser, not to
// formatting and printing.
#pragma once

#include <cstdint>

namespace glozmu {

struct WarningState {
  bool quiet = false;    // lines are counted, not printed
  uint64_t counted = 0;  // every warning, printed or not
};
extern WarningState gWarnings;
void ResetWarnings();

// printf-style text after "glozmu: "; the line end is added.
void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace glozmu
