#pragma once

#include "Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace Quillora::Files {

class FileError : public Error {
public:
    using Error::Error;
};

struct WriteOptions {
    // The file holds secrets: a new file is created with mode 0600 before any byte is written
    // and an existing one is restricted to 0600; failing to restrict it fails the write.
    bool secret = false;
};

// Writes through a temporary file in the same folder, flushed and renamed over the target. The
// target's permission bits are kept; the parent folder is created when missing.
// Throws FileError.
void writeAtomically(const QString &path, const QByteArray &data, WriteOptions options = {});

// nullopt when the file does not exist; throws FileError when it exists but cannot be read.
std::optional<QByteArray> readIfExists(const QString &path);

// Keeps an unreadable file beside itself so the next save does not destroy it: as
// "<name>.unreadable", or when that is taken "<name>.unreadable.2", ".3" … An earlier kept copy
// is never replaced. Returns the new path; an empty string when the file does not exist. Throws
// FileError when the file cannot be moved, so a caller does not go on to overwrite it.
QString keepAsideUnreadable(const QString &path);

// Creates the folder and its parents; throws FileError on failure.
void ensureFolder(const QString &path);

} // namespace Quillora::Files
