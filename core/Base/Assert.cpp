/*
 * Defines the logging category and reports failed assertions to it as warnings, without aborting.
 */
#include "Assert.h"

namespace Quillora {

Q_LOGGING_CATEGORY(lcQuillora, "dev.brackwater.quillora")

void logAssertion(const char *condition, const char *file, int line)
{
    qCWarning(lcQuillora, "Quillora: assertion \"%s\" failed in %s:%d", condition, file, line);
}

} // namespace Quillora
