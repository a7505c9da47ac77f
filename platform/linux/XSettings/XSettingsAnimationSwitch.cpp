/*
 * Keeps an optional on/off value for desktop animations in step with the X11 settings owner. The
 * constructor opens the connection, interns the atoms and subscribes to owner changes before the
 * first refresh; from then on readEvents drains the queue and calls refresh when something
 * relevant moved. refresh hands the property's bytes to animationsIn, which walks them with
 * SettingsReader and needs no display. m_owner and m_enabled carry the last seen state between
 * calls, so changed() goes out only on a difference.
 */
#include "XSettingsAnimationSwitch.h"

#include "linux/Compositing/SelectionOwner.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QtEndian>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace Quillora {

namespace {

// Reads the XSETTINGS wire format: a byte order, a serial, a count, then each setting as a type,
// a name padded to four bytes, a serial and its value.
class SettingsReader {
public:
    explicit SettingsReader(const QByteArray &bytes)
        : m_bytes(bytes)
        , m_big(!bytes.isEmpty() && bytes.at(0) == 1)
    {
    }
    // A refused skip leaves the position as it was; landing exactly on the end is allowed.
    bool skip(qsizetype n)
    {
        if (n < 0 || m_at + n > m_bytes.size())
            return false;
        m_at += n;
        return true;
    }
    // A number of the settings' byte order.
    template<typename Number> std::optional<Number> number()
    {
        if (m_at + qsizetype(sizeof(Number)) > m_bytes.size())
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + m_at);
        m_at += qsizetype(sizeof(Number));
        return m_big ? qFromBigEndian<Number>(p) : qFromLittleEndian<Number>(p);
    }
    std::optional<quint32> card32() { return number<quint32>(); }
    std::optional<quint16> card16() { return number<quint16>(); }
    std::optional<quint8> card8()
    {
        if (m_at >= m_bytes.size())
            return std::nullopt;
        return quint8(m_bytes.at(m_at++));
    }
    QByteArray take(qsizetype n)
    {
        const QByteArray out = m_bytes.mid(m_at, n);
        skip(n);
        return out;
    }

private:
    // Held by reference, so the array has to outlive the reader.
    const QByteArray &m_bytes;
    bool m_big;
    qsizetype m_at = 0;
};

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
constexpr qsizetype padded(qsizetype n)
{
    return (n + 3) & ~qsizetype(3);
}

} // namespace

std::optional<bool> XSettingsAnimationSwitch::animationsIn(const QByteArray &settings)
{
    SettingsReader r(settings);
    // The byte order takes one byte and three unused ones follow; the serial after them is read
    // only to get past it.
    if (!r.skip(4) || !r.card32())
        return std::nullopt;
    const std::optional<quint32> count = r.card32();
    if (!count)
        return std::nullopt;
    // The count comes from the data itself; one that is too large ends at the first read past the
    // last byte.
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint8> type = r.card8();
        if (!type || !r.skip(1))
            return std::nullopt;
        const std::optional<quint16> length = r.card16();
        if (!length)
            return std::nullopt;
        const QByteArray name = r.take(*length);
        if (!r.skip(padded(*length) - *length) || !r.card32())
            return std::nullopt;
        switch (*type) {
        case 0: { // an integer
            const std::optional<quint32> value = r.card32();
            if (!value)
                return std::nullopt;
            // Any nonzero integer means on. Settings after this one are not looked at, and a
            // string with this name would not count.
            if (name == "Gtk/EnableAnimations")
                return *value != 0;
            break;
        }
        case 1: { // a string
            const std::optional<quint32> size = r.card32();
            if (!size || !r.skip(padded(qsizetype(*size))))
                return std::nullopt;
            break;
        }
        case 2: // a colour: four 16-bit channels
            if (!r.skip(8))
                return std::nullopt;
            break;
        // The length of an unknown type's value is unknown too, so the next setting could not be
        // located.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

XSettingsAnimationSwitch::XSettingsAnimationSwitch(QByteArray displayName, QObject *parent)
    : AnimationSwitch(parent)
{
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_display)
        return;
    const QByteArray name = "_XSETTINGS_S" + QByteArray::number(DefaultScreen(m_display));
    // False creates the atom if it is missing, so the selection can be followed before anyone owns
    // it.
    m_selection = XInternAtom(m_display, name.constData(), False);
    m_property = XInternAtom(m_display, "_XSETTINGS_SETTINGS", False);
    m_notifier = followSelectionOwner(m_display, m_selection, &m_fixesEvent);
    if (m_notifier)
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    refresh();
}

XSettingsAnimationSwitch::~XSettingsAnimationSwitch()
{
    // The notifier watches the connection's socket, so it goes before the connection is closed.
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

void XSettingsAnimationSwitch::refresh()
{
    const Window owner = XGetSelectionOwner(m_display, m_selection);
    // Selected before the property is read, so that a change made after the read still sends an
    // event. An unchanged owner is already selected.
    if (owner != m_owner && owner != None)
        XSelectInput(m_display, owner, PropertyChangeMask);
    m_owner = owner;
    std::optional<bool> enabled;
    if (owner != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        // The length counts 32-bit units, so 1 << 20 asks for up to 4 MiB. Only with format 8 does
        // items equal the number of bytes.
        if (XGetWindowProperty(m_display, owner, m_property, 0, 1 << 20, False, AnyPropertyType,
                               &type, &format, &items, &after, &data)
                == Success
            && data && format == 8)
            enabled
                = animationsIn(QByteArray(reinterpret_cast<const char *>(data), qsizetype(items)));
        if (data)
            XFree(data);
    }
    XFlush(m_display);
    // No value and false compare as different, so losing the owner after a false is also
    // announced.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

void XSettingsAnimationSwitch::readEvents()
{
    bool moved = false;
    // Everything that arrived is read now: the notifier only fires again for new data.
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_fixesEvent + XFixesSelectionNotify
            || (event.type == PropertyNotify && event.xproperty.atom == m_property))
            moved = true;
    }
    // One refresh covers a whole burst of events, since it reads the current state rather than the
    // events' contents.
    if (moved)
        refresh();
}

} // namespace Quillora

#include "moc_XSettingsAnimationSwitch.cpp"
