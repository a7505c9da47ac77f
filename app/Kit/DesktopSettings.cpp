// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "app/Kit/DesktopSettings.h"

#include "moc_DesktopSettings.cpp"
