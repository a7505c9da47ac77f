#pragma once

#include "AnimationSwitch.h"

#include <QtCore/QByteArray>

#include <memory>
#include <optional>

class QSocketNotifier;
struct _XDisplay;

namespace Quillora {

// "Gtk/EnableAnimations" from the XSETTINGS of an X11 display: the _XSETTINGS_SETTINGS property
// of the _XSETTINGS_S<screen> selection's owner, read on a connection of its own when the owner
// comes, goes or changes the property (XFixes selection events and property events, read when
// the socket has data), so nothing wakes while the settings stay as they are.
class XSettingsAnimationSwitch final : public AnimationSwitch {
    Q_OBJECT

public:
    // An empty display name means $DISPLAY.
    explicit XSettingsAnimationSwitch(QByteArray displayName = {}, QObject *parent = nullptr);
    ~XSettingsAnimationSwitch() override;

    std::optional<bool> enabled() const override { return m_enabled; }

    // "Gtk/EnableAnimations" in the bytes of an _XSETTINGS_SETTINGS property; none when it is not
    // there or the bytes are not well formed.
    static std::optional<bool> animationsIn(const QByteArray &settings);

private:
    void readEvents();
    // Finds the owner, watches its property and reads it.
    void refresh();

    _XDisplay *m_display = nullptr;
    unsigned long m_selection = 0;
    unsigned long m_property = 0;
    unsigned long m_owner = 0;
    int m_fixesEvent = 0;
    std::optional<bool> m_enabled;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Quillora
