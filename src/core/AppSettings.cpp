/*
 * Resets the global AppSettings to a default-constructed TAppSettings.
 */
#include "core/AppSettings.h"

void ResetAppSettings() { AppSettings = TAppSettings{}; }
