#pragma once

#include <QtCore/QLoggingCategory>

namespace Quillora {
Q_DECLARE_LOGGING_CATEGORY(lcQuillora)
void logAssertion(const char *condition, const char *file, int line);
} // namespace Quillora

// For "cannot happen": logs the condition with file and line, then runs `action`
// (return, continue, break …) instead of crashing a tray application in the field.
#define QUILLORA_ASSERT(cond, action)                                                              \
    if (Q_LIKELY(cond)) {                                                                          \
    } else {                                                                                       \
        ::Quillora::logAssertion(#cond, __FILE__, __LINE__);                                       \
        action;                                                                                    \
    }                                                                                              \
    do {                                                                                           \
    } while (0)
