#include "SchemeHandler.h"

#include "Base/Files.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace Quillora::SchemeHandler {

namespace {

// Whether an argument of an Exec line must be quoted: it holds a character the format reserves.
bool needsQuoting(const QString &argument)
{
    constexpr QStringView reserved = u" \t\n\"'\\><~|&;$*?#()`";
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return argument.isEmpty();
}

// An argument of an Exec line. A plain path goes in bare: xdg-open on a desktop without a desktop
// environment takes the Exec line's first word as the program, quotes and all, and fails to run
// it. Any other goes inside double quotes, with the four reserved characters escaped by a
// backslash. "%" is doubled in both, because a single one starts a field code.
QString execArgument(const QString &argument)
{
    if (!needsQuoting(argument))
        return QString(argument).replace(QStringLiteral("%"), QStringLiteral("%%"));
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    quoted += u'"';
    // The entry format escapes a backslash once more in every string value.
    return quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

} // namespace

Options systemOptions()
{
    Options options;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    options.dataHome = dataHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share")
                                          : QFile::decodeName(dataHome);
    options.executable = QCoreApplication::applicationFilePath();
    return options;
}

QByteArray desktopEntry(const QString &executable)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quillora\n"
                                        "Comment=Dictation at the text cursor\n"
                                        "Exec=")
        + execArgument(executable)
        + QStringLiteral(" %u\n"
                         "Terminal=false\n"
                         "NoDisplay=true\n"
                         "MimeType=")
        + mimeType + QStringLiteral(";\n");
    return text.toUtf8();
}

bool install(const Options &options)
{
    if (options.dataHome.isEmpty() || options.executable.isEmpty())
        return false;
    const QString path = options.dataHome + QStringLiteral("/applications/") + desktopFileName;
    const QByteArray entry = desktopEntry(options.executable);
    try {
        if (Files::readIfExists(path) != entry)
            Files::writeAtomically(path, entry);
    } catch (const Files::FileError &) {
        return false;
    }
    // Whoever may write the entry decides what the desktop runs for every link: only its owner,
    // whatever the umask made of it (a write keeps the permissions of the file it replaces).
    if (!QFile::setPermissions(path,
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                   | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther))
        return false;
    const QString program = options.xdgMime.isEmpty()
        ? QStandardPaths::findExecutable(QStringLiteral("xdg-mime"))
        : options.xdgMime;
    // xdg-mime rewrites "mimeapps.list" (which says what runs for every link and file type): under
    // a umask of 000 it would come out writable by everyone, so it runs with the owner's alone.
    if (!program.isEmpty() && QFile::exists(program))
        QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("umask 077 && exec \"$0\" \"$@\""), program,
              QStringLiteral("default"), desktopFileName.toString(), mimeType.toString() });
    return true;
}

} // namespace Quillora::SchemeHandler
