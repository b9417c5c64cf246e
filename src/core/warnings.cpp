#include "core/warnings.h"

#include <cstdarg>
#include <cstdio>

namespace glozmu {

WarningState gWarnings;

void ResetWarnings() { gWarnings = WarningState{}; }

void Warn(const char* format, ...) {
  ++gWarnings.counted;
  if (gWarnings.quiet) return;
  // One write per line, so lines from two threads never interleave.
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "glozmu: %s\n", text);
}

}  // namespace glozmu
