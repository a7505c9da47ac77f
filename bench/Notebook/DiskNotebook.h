#pragma once

#include "Notebook/NotebookModel.h"
#include "Notes/FreedesktopTrash.h"
#include "Notes/NoteDiskFileSystem.h"

#include <QtCore/QTemporaryDir>

#include <memory>

namespace Quillora::Bench {

// A notebook over the notes folder `root` on `disk`, its index kept at `indexPath`, not watching
// the folder.
inline std::unique_ptr<NotebookModel> makeNotebook(const QString &root,
                                                   std::shared_ptr<NoteDiskFileSystem> disk,
                                                   const QString &indexPath)
{
    NotebookEnvironment env;
    env.root = root;
    env.fileSystem = std::move(disk);
    env.indexPath = indexPath;
    env.watchFolder = false;
    return std::make_unique<NotebookModel>(env);
}

// A notes folder in a temporary folder of its own, with the index file and the trash beside it.
struct DiskFolder {
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("Notes"));
    QString indexPath = dir.filePath(QStringLiteral("notes.sqlite"));
    std::shared_ptr<NoteDiskFileSystem> disk = std::make_shared<NoteDiskFileSystem>(
        FreedesktopTrash(dir.filePath(QStringLiteral("Trash"))));

    std::unique_ptr<NotebookModel> makeNotebook() const
    {
        return Bench::makeNotebook(root, disk, indexPath);
    }
};

} // namespace Quillora::Bench
