#include "QtPasteboard.h"

#include "Base/Assert.h"

#include <QtCore/QMimeData>
#include <QtCore/QThread>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::clipboard()
        : nullptr;
}

// Formats that are no content of their own: the selection protocol's questions about the owner
// (its format list, its timestamp, the several-formats request), which the toolkit answers anew
// for whoever owns the clipboard, and an image the toolkit would decode from one of the real
// image formats, which are kept as bytes anyway. Put back, they would be stale answers.
bool isNoContent(const QString &format)
{
    static const QStringList protocol { u"TARGETS"_s,         u"MULTIPLE"_s,
                                        u"TIMESTAMP"_s,       u"SAVE_TARGETS"_s,
                                        u"DELETE"_s,          u"INSERT_SELECTION"_s,
                                        u"INSERT_PROPERTY"_s, u"application/x-qt-image"_s };
    return protocol.contains(format);
}

} // namespace

QtPasteboard::QtPasteboard()
{
    if (QClipboard *board = clipboard()) {
        QObject::connect(board, &QClipboard::dataChanged, &m_receiver,
                         [this] { m_changeCount.fetch_add(1); });
    }
}

QtPasteboard::~QtPasteboard() = default;

Availability QtPasteboard::availability() const
{
    if (!clipboard())
        return Availability::no(u"The clipboard needs the graphical application to be running."_s);
    if (QGuiApplication::platformName() != u"xcb"_s)
        return Availability::no(
            u"The clipboard is shared with other applications only on an X11 display."_s);
    return Availability::yes();
}

bool QtPasteboard::usable() const
{
    QUILLORA_ASSERT(clipboard(), return false);
    // The toolkit's clipboard belongs to the application thread, which also serves the data.
    QUILLORA_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread(),
                    return false);
    return true;
}

QList<ClipboardItem> QtPasteboard::items()
{
    if (!usable())
        return {};
    const QMimeData *data = clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    ClipboardItem item;
    for (const QString &format : data->formats()) {
        if (isNoContent(format))
            continue;
        // Asking another application for a format may fail; an empty answer is no format.
        const QByteArray bytes = data->data(format);
        if (!bytes.isEmpty())
            item.flavours[format] = bytes;
    }
    if (item.flavours.empty())
        return {};
    return { item };
}

ActionResult QtPasteboard::writeText(const QString &text)
{
    if (!usable())
        return ActionResult::failed;
    auto *data = new QMimeData;
    data->setText(text);
    clipboard()->setMimeData(data, QClipboard::Clipboard);
    // The X server refuses ownership only when a newer timestamp already owns it; a second try
    // with the next event's time can succeed.
    return clipboard()->ownsClipboard() ? ActionResult::ok : ActionResult::retry;
}

ActionResult QtPasteboard::writeItems(const QList<ClipboardItem> &items)
{
    if (!usable())
        return ActionResult::failed;
    // An X11 clipboard holds a single item: the first one with formats is put back.
    const auto first = std::find_if(items.begin(), items.end(), [](const ClipboardItem &item) {
        return !item.flavours.empty();
    });
    if (first == items.end()) {
        clipboard()->clear(QClipboard::Clipboard);
        return ActionResult::ok;
    }
    auto *data = new QMimeData;
    for (const auto &[format, bytes] : first->flavours)
        data->setData(format, bytes);
    clipboard()->setMimeData(data, QClipboard::Clipboard);
    return clipboard()->ownsClipboard() ? ActionResult::ok : ActionResult::retry;
}

} // namespace Quillora
