#pragma once

// Seams for tests of Files and of the stores built on it: they let a test look at the temporary
// file of an atomic write while it exists, make the write fail between writing and renaming, or
// make keeping a file aside fail.

#include <QtCore/QString>

#include <functional>

namespace Quillora::Files::Internal {

// Called with the temporary file's path after its bytes are flushed and before it is renamed
// over the target. An exception thrown by the hook fails the write. Pass {} to remove it.
void setBeforeRenameHook(std::function<void(const QString &temporaryPath)> hook);

// Called with the path of a file about to be kept aside. An exception thrown by the hook fails the
// keep-aside (the file stays where it is). Pass {} to remove it.
void setKeepAsideHook(std::function<void(const QString &path)> hook);

} // namespace Quillora::Files::Internal
