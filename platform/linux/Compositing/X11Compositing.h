#pragma once

#include "Compositing.h"

#include <QtCore/QByteArray>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace Quillora {

// The compositing manager of an X11 display: the owner of the _NET_WM_CM_S<screen> selection,
// asked once on a connection of its own and then followed through XFixes selection events, read
// when the connection's socket has data, so nothing wakes while the desktop stays as it is.
class X11Compositing final : public Compositing {
    Q_OBJECT

public:
    // An empty display name means $DISPLAY.
    explicit X11Compositing(QByteArray displayName = {}, QObject *parent = nullptr);
    ~X11Compositing() override;

    bool isActive() const override { return m_active; }

private:
    void readEvents();
    bool ownerRuns() const;

    _XDisplay *m_display = nullptr;
    unsigned long m_selection = 0;
    int m_fixesEvent = 0;
    bool m_active = true;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Quillora
