#pragma once

// The seed inputs of the fuzz targets, kept in corpus/<target>/ beside this file. The tests replay
// every one of them, so an input that once broke a target fails the build until it is mended.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <filesystem>
#include <utility>

namespace Quillora::FuzzCorpus {

// The build may name this file relative to the build folder, and the tests run from another
// folder; so a relative name is tried against the folders around the test executable too.
inline QDir directory(const QString &target)
{
    const QString file = QString::fromUtf8(__FILE__);
    const QString tail = QStringLiteral("/corpus/") + target;
    if (QFileInfo(file).isAbsolute())
        return QDir(QFileInfo(file).absolutePath() + tail);
    std::error_code error;
    const QString executable
        = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe", error).string());
    const QString executableDir = QFileInfo(executable).absolutePath();
    for (const QString &base : QStringList {
             QDir::currentPath(), executableDir + QStringLiteral("/.."), executableDir }) {
        const QFileInfo candidate(QDir(base).filePath(file));
        if (candidate.exists())
            return QDir(candidate.absolutePath() + tail);
    }
    return QDir(QFileInfo(file).absolutePath() + tail);
}

// Every input of the target's corpus as raw bytes, by file name.
inline QList<std::pair<QString, QByteArray>> inputs(const QString &target)
{
    QList<std::pair<QString, QByteArray>> result;
    const QDir dir = directory(target);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            result.append({ name, file.readAll() });
    }
    return result;
}

} // namespace Quillora::FuzzCorpus
