#include "Notes/NoteExport.h"

#include "Base/Files.h"
#include "Notes/NoteFile.h"
#include "Notes/NoteFileName.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>

namespace Quillora::NoteExport {

namespace {

// Both names lead to one file: the same path once links are followed, or the same inode.
bool sameFile(const QString &a, const QString &b)
{
    if (Files::resolveLinks(a) == Files::resolveLinks(b))
        return true;
    struct stat first { };
    struct stat second { };
    if (::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

QString proposedName(const QString &title)
{
    return NoteFileName::sanitised(title).value_or(QStringLiteral("Untitled"))
        + QStringLiteral(".md");
}

void copy(const QString &noteFile, const QString &destination, const std::optional<QString> &body)
{
    if (destination.isEmpty())
        throw NoteExportError(QStringLiteral("No place was chosen for the copy."));
    if (sameFile(noteFile, destination))
        throw NoteExportError(
            QStringLiteral("That is the note's own file. Choose another name or folder."));
    QFile source(noteFile);
    QByteArray bytes;
    if (body && !source.exists()) {
        bytes = body->toUtf8();
    } else {
        if (!source.open(QIODevice::ReadOnly))
            throw NoteExportError(QStringLiteral("The note's file could not be read: ")
                                  + source.errorString());
        bytes = source.readAll();
        if (source.error() != QFileDevice::NoError)
            throw NoteExportError(QStringLiteral("The note's file could not be read: ")
                                  + source.errorString());
        if (body) {
            // The file's own front matter, with the words as the page holds them.
            const NoteFile parsed = NoteFileCodec::parse(QString::fromUtf8(bytes));
            bytes = (parsed.rawFrontMatter.value_or(QString()) + *body).toUtf8();
        }
    }
    const bool isNew = !QFileInfo::exists(destination);
    try {
        Files::writeAtomically(destination, bytes);
    } catch (const Error &error) {
        throw NoteExportError(error.description());
    }
    // A new copy may be read as the note is (the data folder's files are the owner's alone; an
    // exported note is meant to leave it).
    if (isNew && source.exists())
        QFile::setPermissions(destination, source.permissions());
}

} // namespace Quillora::NoteExport
