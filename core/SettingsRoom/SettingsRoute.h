#pragma once

#include "Onboarding/Requirement.h"
#include "Shell/SettingsPage.h"

#include <QtCore/QObject>

#include <optional>

namespace Quillora {

// The settings room's current page; none is the index. One per settings room: a new room starts
// at the index.
class SettingsRoute final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<SettingsPage> page() const { return m_page; }

    // Opens a page with the page animation; the current page changes and announces nothing.
    void open(SettingsPage page);
    // Back to the index with the same animation; nothing at the index.
    void back();
    // At once, without animation: the permissions page for a focused requirement, else the
    // index.
    void land(std::optional<Requirement> focusedRequirement);

Q_SIGNALS:
    void pageChanged(std::optional<Quillora::SettingsPage> page, bool animated);

private:
    void move(std::optional<SettingsPage> page, bool animated);

    std::optional<SettingsPage> m_page;
};

// The change between the index and a page: a fade with an 8-point drop, on the curve
// (0.32, 0) (0.16, 1); without the drop, and shorter, under reduce motion.
namespace SettingsMotion {
inline constexpr double pageSeconds = 0.22;
inline constexpr double reducedPageSeconds = 0.132;
inline constexpr double pageDrop = 8;
// Read when the change starts, so a switch of the desktop's setting applies to the next one.
double pageDuration(bool reduceMotion);
double pageOffset(bool reduceMotion);
} // namespace SettingsMotion

} // namespace Quillora
