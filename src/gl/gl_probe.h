// What the driver offers, asked once right after the display opens: the extensions it lists and
// their entry points. A list of names to treat as missing (comma-separated, "GL_VERSION_2_0" for
// OpenGL 2.0's separate stencil) lets every fallback path run on one machine.
#pragma once

#include <string_view>

#include "gl/display_state.h"

namespace glozmu {

// Listed by the driver (as a whole word) and not among the hidden names.
bool ExtensionAvailable(std::string_view name, std::string_view hidden);

// Fills the extension-derived fields of `caps` and the texture size limit; filters and the
// compression choice are the caller's. True when texture compression is offered.
bool ProbeGlCaps(GlCaps& caps, std::string_view hidden);

}  // namespace glozmu
