#pragma once

#include <functional>

class QWidget;

namespace Quillora::Accessibility {

// Announces the widget as a heading (the header trait of section titles and page titles).
void markHeading(QWidget *widget);
bool isHeading(const QWidget *widget);
// Makes the widget one element whose default (press) action runs `action`; its children stay
// reachable.
void setDefaultAction(QWidget *widget, std::function<void()> action);

} // namespace Quillora::Accessibility
