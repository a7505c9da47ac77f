#pragma once

#include <QtCore/QObject>

#include <memory>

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

// The freedesktop settings portal when the session bus has one, else a backend that reports no
// preference and every option off.
std::unique_ptr<DesktopSettings> makeDesktopSettings(QObject *parent = nullptr);

} // namespace Quillora
