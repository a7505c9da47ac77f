// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "FakePermissionEvents.h"

#include "moc_FakePermissionEvents.cpp"
