#pragma once

#include "Onboarding/Requirement.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <optional>
#include <set>

namespace Quillora {

// The four cards of the settings index, in order.
enum class SettingsGroup { dictation, writing, thisComputer, account };

inline constexpr std::array<SettingsGroup, 4> allSettingsGroups
    = { SettingsGroup::dictation, SettingsGroup::writing, SettingsGroup::thisComputer,
        SettingsGroup::account };

// Every page of the settings room, in index order. Closed: the page registry's table is checked
// against it, so a page cannot go missing from the index.
enum class SettingsPage {
    keys,
    language,
    sound,
    voiceCommands,
    notes,
    history,
    privacy,
    permissions,
    connectors,
    about,
    account,
    dataAndPrivacy
};

inline constexpr std::array<SettingsPage, 12> allSettingsPages
    = { SettingsPage::keys,          SettingsPage::language,    SettingsPage::sound,
        SettingsPage::voiceCommands, SettingsPage::notes,       SettingsPage::history,
        SettingsPage::privacy,       SettingsPage::permissions, SettingsPage::connectors,
        SettingsPage::about,         SettingsPage::account,     SettingsPage::dataAndPrivacy };

namespace SettingsGroups {
// The case name ("dictation", "thisComputer", …): the group's identity in the index.
QString rawValue(SettingsGroup group);
std::optional<SettingsGroup> fromRawValue(QStringView rawValue);
QString title(SettingsGroup group);
// The group's pages, in page order: always the pages whose group is this one.
QList<SettingsPage> pages(SettingsGroup group);
} // namespace SettingsGroups

namespace SettingsPages {
QString rawValue(SettingsPage page);
// Exactly one of the twelve raw values ("keys", not "Keys").
std::optional<SettingsPage> fromRawValue(QStringView rawValue);
// The index row's title, and the name a page not built yet shows.
QString title(SettingsPage page);
// The headline of the page frame.
QString masthead(SettingsPage page);
// The line under the title on the index row.
QString summary(SettingsPage page);
SettingsGroup group(SettingsPage page);
// The requirements whose rows the page shows, kept polled while it is on screen.
std::set<Requirement> polledRequirements(SettingsPage page);
// What the index shows: every requirement the user is asked about.
std::set<Requirement> indexPolledRequirements();
// The page the settings room lands on for a focused requirement: permissions for any, none for
// none.
std::optional<SettingsPage> landing(std::optional<Requirement> focusedRequirement);
// The page that shows a requirement's fault: permissions for any, none for none.
std::optional<SettingsPage> carryingFault(std::optional<Requirement> requirement);
} // namespace SettingsPages

} // namespace Quillora
