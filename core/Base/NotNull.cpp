/*
 * Aborts through qFatal on behalf of the NotNull and NotNullFunction constructors.
 */
#include "NotNull.h"

#include <QtCore/QtGlobal>

namespace Quillora::Internal {

void nullHandedOver(const char *what)
{
    qFatal("Quillora: a null pointer was handed over where one is always needed: %s", what);
}

} // namespace Quillora::Internal
