// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "app/Shell/DictationKeyLabel.h"

#include "moc_DictationKeyLabel.cpp"
