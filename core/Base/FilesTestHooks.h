#pragma once

// Seams for tests of Files: they let a test look at the temporary file of an atomic write while
// it exists, or make the write fail between writing and renaming.

#include <QtCore/QString>

#include <functional>

namespace Quillora::Files::Internal {

// Called with the temporary file's path after its bytes are flushed and before it is renamed
// over the target. An exception thrown by the hook fails the write. Pass {} to remove it.
void setBeforeRenameHook(std::function<void(const QString &temporaryPath)> hook);

} // namespace Quillora::Files::Internal
