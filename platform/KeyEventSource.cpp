// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "KeyEventSource.h"

#include "moc_KeyEventSource.cpp"
