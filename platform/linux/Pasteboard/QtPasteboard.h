#pragma once

#include "Pasteboard.h"

#include <QtCore/QObject>

#include <atomic>

namespace Quillora {

// The X11 clipboard through the toolkit's clipboard. The clipboard holds one item there: every
// format it offers is read into that item, and a write makes this process the clipboard's owner,
// which it stays until somebody else copies, since a bare X server keeps no copy of its own.
// The change count follows the toolkit's change signal, so it counts this process's writes as
// well as other applications' copies. Used on the thread of the application object only: that
// thread also answers other applications' requests for the data.
class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;

    // A toolkit application on an X11 display.
    Availability availability() const override;
    QList<ClipboardItem> items() override;
    ActionResult writeText(const QString &text) override;
    ActionResult writeItems(const QList<ClipboardItem> &items) override;
    qint64 changeCount() const override { return m_changeCount.load(); }

private:
    bool usable() const;

    QObject m_receiver;
    std::atomic<qint64> m_changeCount { 0 };
};

} // namespace Quillora
