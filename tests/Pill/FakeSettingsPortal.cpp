#include "FakeSettingsPortal.h"

#include "moc_FakeSettingsPortal.cpp"
