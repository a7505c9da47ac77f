// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "PracticeBridge.h"

#include "moc_PracticeBridge.cpp"
