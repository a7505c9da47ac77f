// The classes live in their header; the meta-object compiles here, in the folder's batch.
#include "app/Kit/DesktopSettings.h"

#include "moc_DesktopSettings.cpp"
