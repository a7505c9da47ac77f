// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "ApplicationCatalog.h"

#include "moc_ApplicationCatalog.cpp"
