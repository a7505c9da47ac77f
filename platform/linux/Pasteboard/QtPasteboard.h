#pragma once

#include "Pasteboard.h"

#include <QtCore/QObject>

#include <atomic>
#include <memory>

namespace Quillora {

// The X11 clipboard through the toolkit's clipboard. The clipboard holds one item there: every
// format it offers is read into that item, and a write makes this process the clipboard's owner,
// which it stays until somebody else copies, since a bare X server keeps no copy of its own.
// The change count follows the toolkit's change signal, so it counts this process's writes as
// well as other applications' copies. Used on the thread of the application object only: that
// thread also answers other applications' requests for the data.
//
// A paste in another application is that application asking this process for the text: the
// display's selection requests are watched (who asks) and the written text notes when the
// toolkit reads it to answer one (that it was answered with it), so taken() follows the answer.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT

public:
    QtPasteboard();
    ~QtPasteboard() override;

    // A toolkit application on an X11 display.
    Availability availability() const override;
    QList<ClipboardItem> items() override;
    ActionResult writeText(const QString &text) override;
    ActionResult writeItems(const QList<ClipboardItem> &items) override;
    qint64 changeCount() const override { return m_changeCount.load(); }

    // What the selection watch knows of the request being answered; shared with the written
    // texts, which the toolkit may keep after this object is gone.
    struct Requests;

private:
    bool usable() const;

    QObject m_receiver;
    std::atomic<qint64> m_changeCount { 0 };
    std::shared_ptr<Requests> m_requests;
    class SelectionWatch;
    std::unique_ptr<SelectionWatch> m_watch;
};

} // namespace Quillora
