#include "QtPasteboard.h"

#include "Base/Assert.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>

#include <xcb/xcb.h>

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

struct QtPasteboard::Requests {
    // While the toolkit answers a selection request of the application with the keyboard focus;
    // cleared as soon as control is back in the event loop.
    bool answeringFocus = false;
    QPointer<QtPasteboard> owner;
};

namespace {

// Our text on the clipboard. The toolkit reads it to answer another application's request for
// one of its formats (the protocol's questions, the list of formats among them, are answered
// without reading it): a read while the focused application's request is answered is that
// application taking the text.
class WatchedText final : public QMimeData {
public:
    explicit WatchedText(std::weak_ptr<QtPasteboard::Requests> requests)
        : m_requests(std::move(requests))
    {
    }
    void setChangeCount(qint64 changeCount) { m_changeCount = changeCount; }

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        const auto requests = m_requests.lock();
        if (requests && requests->answeringFocus && requests->owner) {
            // Told once the answer is on its way, that is once the toolkit has returned.
            QtPasteboard *owner = requests->owner;
            QMetaObject::invokeMethod(
                owner, [owner, count = m_changeCount] { Q_EMIT owner->taken(count); },
                Qt::QueuedConnection);
        }
        return QMimeData::retrieveData(format, type);
    }

private:
    std::weak_ptr<QtPasteboard::Requests> m_requests;
    qint64 m_changeCount = 0;
};

} // namespace

// Sees each selection request before the toolkit answers it and notes whether it comes from the
// application the keys go to: a window's identifier tells the client that made it, and the
// requesting window is one of the requesting client's.
class QtPasteboard::SelectionWatch final : public QAbstractNativeEventFilter {
public:
    SelectionWatch(xcb_connection_t *connection, std::shared_ptr<Requests> requests,
                   QObject *receiver)
        : m_connection(connection)
        , m_requests(std::move(requests))
        , m_receiver(receiver)
        , m_clientBits(~xcb_get_setup(connection)->resource_id_mask)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
        , m_activeWindow(internAtom("_NET_ACTIVE_WINDOW"))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto *request = static_cast<const xcb_selection_request_event_t *>(message);
        m_requests->answeringFocus = isFromFocus(request->requestor);
        const std::weak_ptr<Requests> requests = m_requests;
        QMetaObject::invokeMethod(
            m_receiver,
            [requests] {
                if (const auto held = requests.lock())
                    held->answeringFocus = false;
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    xcb_atom_t internAtom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    bool sameClient(xcb_window_t a, xcb_window_t b) const
    {
        return (a & m_clientBits) == (b & m_clientBits);
    }

    bool isFromFocus(xcb_window_t requestor) const
    {
        // The window with the keyboard focus, and the window the window manager calls active
        // (some give the focus to a frame or a helper window of their own).
        std::vector<xcb_window_t> focused;
        if (xcb_get_input_focus_reply_t *reply
            = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)) {
            if (reply->focus != XCB_NONE && reply->focus != XCB_INPUT_FOCUS_POINTER_ROOT
                && reply->focus != m_root)
                focused.push_back(reply->focus);
            std::free(reply);
        }
        if (m_activeWindow != XCB_ATOM_NONE) {
            if (xcb_get_property_reply_t *reply
                = xcb_get_property_reply(m_connection,
                                         xcb_get_property(m_connection, 0, m_root, m_activeWindow,
                                                          XCB_ATOM_WINDOW, 0, 1),
                                         nullptr)) {
                if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
                    const auto window
                        = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
                    if (window != XCB_NONE)
                        focused.push_back(window);
                }
                std::free(reply);
            }
        }
        // Nothing focused (or the window under the pointer takes the keys): nobody can be
        // told apart, and whoever asks is taken for the target.
        if (focused.empty())
            return true;
        return std::any_of(focused.begin(), focused.end(),
                           [&](xcb_window_t window) { return sameClient(window, requestor); });
    }

    xcb_connection_t *m_connection;
    std::shared_ptr<Requests> m_requests;
    QObject *m_receiver;
    uint32_t m_clientBits;
    xcb_window_t m_root;
    xcb_atom_t m_activeWindow;
};

QtPasteboard::QtPasteboard()
    : m_requests(std::make_shared<Requests>())
{
    m_requests->owner = this;
    if (QClipboard *board = clipboard()) {
        QObject::connect(board, &QClipboard::dataChanged, &m_receiver,
                         [this] { m_changeCount.fetch_add(1); });
    }
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) {
        m_watch = std::make_unique<SelectionWatch>(x11->connection(), m_requests, &m_receiver);
        QCoreApplication::instance()->installNativeEventFilter(m_watch.get());
    }
}

QtPasteboard::~QtPasteboard()
{
    if (m_watch && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_watch.get());
}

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
    auto *data = new WatchedText(m_requests);
    const QPointer<WatchedText> written(data);
    data->setText(text);
    clipboard()->setMimeData(data, QClipboard::Clipboard);
    // The toolkit signals the change as the data is set; nobody can ask for it before control is
    // back in the event loop.
    if (written)
        written->setChangeCount(m_changeCount.load());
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
