#pragma once

#include "Shell/SettingsPage.h"
#include "Shell/SettingsValue.h"

#include <optional>
#include <span>

class QWidget;

namespace Quillora {

class SettingsPageView;
class SettingsRoomView;
struct AppModels;
class WindowModels;

// One page's registry entry: the page, how its view is made (for the window it shows in), and its
// index row's value. Both functions capture nothing; the value is computed without making the view.
struct SettingsPageEntry {
    SettingsPage page;
    SettingsPageView *(*make)(const AppModels &models, WindowModels &window, QWidget *parent);
    std::optional<SettingsValue> (*value)(const AppModels &models);
};

namespace SettingsPages {
// One entry per page.
std::span<const SettingsPageEntry> all();
// The page's entry; none when the table lacks it.
std::optional<SettingsPageEntry> entry(SettingsPage page);
// What the page's index row shows: the entry's value, with the permissions row a fault while
// readiness has an urgent problem. None without an entry or a value.
std::optional<SettingsValue> value(SettingsPage page, const AppModels &models);
// The settings room over the table: the index asks value() for every row, again whenever a
// model a value reads announces a change, and each page is made by its entry.
SettingsRoomView *makeRoom(const AppModels &models, WindowModels &window, QWidget *parent);
} // namespace SettingsPages

} // namespace Quillora
