// The class lives in its header; its meta-object compiles here, in the folder's batch.
#include "app/Pill/PillViewModel.h"

#include "moc_PillViewModel.cpp"
