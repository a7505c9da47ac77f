#pragma once

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

enum class DesktopColorScheme {
    NoPreference,
    Dark,
    Light,
};

// The desktop's accessibility display options; each is off when the desktop does not say.
struct DisplayOptions {
    bool increaseContrast = false;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    friend bool operator==(const DisplayOptions &, const DisplayOptions &) = default;
};

// What the desktop says about appearance: its colour scheme and the display options. The
// backend reports raw readings and announces changes; the interface decides what to do.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual DesktopColorScheme colorScheme() const = 0;
    virtual DisplayOptions displayOptions() const = 0;

Q_SIGNALS:
    void changed();
};

// A desktop's settings with the desktop's own animation switch beside them (XSETTINGS, where a
// desktop keeps it outside the portal): either turned off asks for reduced motion. `animations`
// answers the switch (none while the desktop does not say); refresh() once it changed.
class SwitchedDesktopSettings final : public DesktopSettings {
public:
    SwitchedDesktopSettings(DesktopSettings &base, std::function<std::optional<bool>()> animations,
                            QObject *parent = nullptr);
    DesktopColorScheme colorScheme() const override { return m_base.colorScheme(); }
    DisplayOptions displayOptions() const override;
    void refresh() { Q_EMIT changed(); }

private:
    DesktopSettings &m_base;
    std::function<std::optional<bool>()> m_animations;
};

// The freedesktop settings portal when the session bus has one, else a backend that reports no
// preference and every option off.
std::unique_ptr<DesktopSettings> makeDesktopSettings(QObject *parent = nullptr);

} // namespace Quillora
