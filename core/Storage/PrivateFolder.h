#pragma once

#include <QtCore/QString>

namespace Quillora {

// Makes the data folder the user's alone at start, before any store, the single-instance gate or
// the log uses it: an earlier version, or a umask of 000, may have left it and its files open to
// every user, and another user may have planted links in it. The folder and its subfolders become
// 0700, its files 0600, and links another user made are kept aside. What was changed, and what
// could not be, goes to the log; nothing here stops the start.
void narrowDataFolder(const QString &folder);

} // namespace Quillora
