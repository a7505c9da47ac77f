#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace Quillora::Browser {

// Opens web pages in the desktop's browser through xdg-open, and learns whether that worked.
//
// xdg-open answers at once when nothing can open the page, and when a running browser took it;
// a browser it had to start may keep it waiting as long as the browser runs. So it is given a
// moment: an answer in time is believed, and one still pending then means the page is open.
// Nothing xdg-open prints reaches the terminal: it would spell out the whole address, and a
// sign-in address carries its state and challenge.
struct Options {
    // The xdg-open program; found on the PATH when empty.
    QString program;
    // How long an answer is awaited before the page counts as open. Generous: xdg-open may first
    // look for a desktop session on the bus, which takes seconds where none answers.
    int patienceMilliseconds = 20000;
};

// Starts opening `url`; `done` is called once on the main thread, with whether the page opened,
// unless `context` is gone by then. Neither the browser nor xdg-open is ever ended by this.
void open(const QUrl &url, const Options &options, QObject *context,
          std::function<void(bool opened)> done);

} // namespace Quillora::Browser
