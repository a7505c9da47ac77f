// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "app/Engines/Coordinator/DictationStatus.h"

#include "moc_DictationStatus.cpp"
