#pragma once

#include "Notebook/NotebookModel.h"
#include "Notes/NoteDiskFileSystem.h"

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

} // namespace Quillora::Bench
