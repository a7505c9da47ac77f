// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "AudioInput.h"

#include "moc_AudioInput.cpp"
