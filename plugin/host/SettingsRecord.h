// A new filter instance's settings block, filled from the registry defaults and
// the host's project settings.
#pragma once

#include <cstdint>

#include "plugin/shared/HostInterface.h"

// Fills a new block from the registry defaults and the host's project settings
// and stores its handle in the record. Returns kFilterOk or kFilterNoSettings.
int32_t createSettings(HostRecordHandle record);
