// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "FakeDesktopSettings.h"

#include "moc_FakeDesktopSettings.cpp"
