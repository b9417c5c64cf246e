/*
 * Defines kProjectVersion from the GLOZMU_VERSION macro, which supplies the text.
 */
#include "core/version.h"

namespace glozmu {

const char kProjectVersion[] = GLOZMU_VERSION;

}  // namespace glozmu
