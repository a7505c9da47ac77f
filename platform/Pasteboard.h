#pragma once

#include "Insertion/Insertion.h"
#include "Results.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace Quillora {

// The desktop's general clipboard: read every item in every format, write plain text, put a copy
// back, and a counter that grows with every change of content (ours or anyone's), so a restore can
// tell whether somebody wrote the clipboard since. Another application reads the clipboard from
// the application that wrote it, when it pastes: taken() tells when that happened to our text.
class Pasteboard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual Availability availability() const = 0;

    // Every item, in order, with every format whose bytes could be read; empty when the clipboard
    // holds nothing.
    virtual QList<ClipboardItem> items() = 0;
    // Replaces the content with `text` as plain text.
    virtual ActionResult writeText(const QString &text) = 0;
    // Replaces the content with `items`; items without formats are skipped, and nothing at all
    // leaves the clipboard empty.
    virtual ActionResult writeItems(const QList<ClipboardItem> &items) = 0;
    virtual qint64 changeCount() const = 0;

Q_SIGNALS:
    // The application with the keyboard focus asked for the text this process wrote as change
    // `changeCount` and has been answered with it, so the text may now leave the clipboard.
    // Requests of other applications (a clipboard manager copying every new content) do not
    // count. Emitted on the object's thread once the answer has gone out.
    void taken(qint64 changeCount);
};

} // namespace Quillora
