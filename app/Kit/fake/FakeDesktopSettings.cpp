// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "app/Kit/fake/FakeDesktopSettings.h"

#include "moc_FakeDesktopSettings.cpp"
