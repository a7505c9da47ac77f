#pragma once

#include "Insertion/Insertion.h"
#include "Results.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Quillora {

// The desktop's general clipboard: read every item in every format, write plain text, put a copy
// back, and a counter that grows with every change of content (ours or anyone's), so a restore can
// tell whether somebody wrote the clipboard since.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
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
};

} // namespace Quillora
