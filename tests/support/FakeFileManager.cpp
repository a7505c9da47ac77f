// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "FakeFileManager.h"

#include "moc_FakeFileManager.cpp"
