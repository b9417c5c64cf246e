/*
 * Holds the one shared settings object and restores its defaults.
 */
#include "app/settings.h"

namespace glozmu {

Settings gSettings;

void ResetSettings() { gSettings = Settings{}; }

}  // namespace glozmu
