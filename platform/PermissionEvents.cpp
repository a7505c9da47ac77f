// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "PermissionEvents.h"

#include "moc_PermissionEvents.cpp"
