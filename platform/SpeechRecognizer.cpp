// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "SpeechRecognizer.h"

#include "moc_SpeechRecognizer.cpp"
