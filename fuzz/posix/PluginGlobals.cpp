// The plug-in module's process-wide values that the composers read; the module
// itself (GDI+, resources, the host warning) does not build natively.
#include "plugin/shared/ModuleState.h"

UINT codePage = 1252;
int32_t hostVersion = 0;
