#include "SchemeHandler.h"

#include "Base/Files.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace Quillora::SchemeHandler {

namespace {

// An argument of an Exec line: inside double quotes, with the four reserved characters escaped
// by a backslash, and "%" doubled because a single one starts a field code.
QString quotedArgument(const QString &argument)
{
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
        + quotedArgument(executable)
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
    const QString program = options.xdgMime.isEmpty()
        ? QStandardPaths::findExecutable(QStringLiteral("xdg-mime"))
        : options.xdgMime;
    if (!program.isEmpty() && QFile::exists(program))
        QProcess::startDetached(
            program,
            { QStringLiteral("default"), desktopFileName.toString(), mimeType.toString() });
    return true;
}

} // namespace Quillora::SchemeHandler
