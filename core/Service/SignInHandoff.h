#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Quillora {

// Parks sign-in callback URLs for the running copy of the application. The browser may start a
// second copy to deliver a callback; that copy cannot finish the sign-in (the running one holds
// the proof key), so it appends the URL to "pending-callback" and steps aside, and the running
// copy drains the file. The two processes meet only in this file: a stash appends one line under
// an exclusive lock, and a drain first moves the file to a name of its own, so a URL stashed while
// a drain reads lands in a new file for the next drain instead of being deleted unread.
namespace SignInHandoff {

inline constexpr QStringView fileName = u"pending-callback";

// "pending-callback" in the per-user data folder.
QString defaultFilePath(const QString &dataFolder);

// Appends the URL's text and a line feed. False, with nothing written, for a URL whose scheme is
// not "quillora"; false too when the line could not be written whole.
bool stash(const QUrl &url, const QString &filePath);

// The parked "quillora" URLs in the order they were stashed; the file is gone afterwards. Lines
// that are blank, not URLs, or of another scheme are dropped. Empty, touching nothing, when there
// is no file or it cannot be taken.
QList<QUrl> drain(const QString &filePath);

} // namespace SignInHandoff
} // namespace Quillora
