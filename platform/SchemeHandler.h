#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Quillora::SchemeHandler {

// Makes this executable the desktop's handler of "quillora://" links, so the browser's sign-in
// callback reaches the application: a per-user desktop entry that declares the scheme, made the
// default handler through xdg-mime.

inline constexpr QStringView desktopFileName = u"quillora.desktop";
// The entry's desktop id: its file name without ".desktop".
inline constexpr QStringView desktopId = u"quillora";
inline constexpr QStringView mimeType = u"x-scheme-handler/quillora";

struct Options {
    // The per-user data home ("$XDG_DATA_HOME", else "~/.local/share"); the entry goes to its
    // "applications" folder.
    QString dataHome;
    // What the entry starts.
    QString executable;
    // The xdg-mime program; found on the PATH when empty. Missing: the entry is still written.
    QString xdgMime;
};

// The options of this process: its own executable and the desktop's data home.
Options systemOptions();

// The desktop entry for `executable`: a plain path bare, any other quoted as desktop entries
// require.
QByteArray desktopEntry(const QString &executable);

// Writes the entry when it is missing or different (readable by all, writable by its owner
// only), then asks xdg-mime (without waiting) to make
// it the default handler. False only when the entry could not be written.
bool install(const Options &options);

} // namespace Quillora::SchemeHandler
