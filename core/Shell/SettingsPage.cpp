/*
 * Supplies what the settings index and its pages need to know about each SettingsGroup and
 * SettingsPage: raw names, titles, headlines, summaries, grouping and the requirements to poll.
 * The texts() switch holds every page's string keys, headline and group, and the page accessors
 * each read one field of its result. Grouping has no second list: SettingsGroups::pages() asks
 * SettingsPages::group() about each page in turn. Raw names come from two constant tables that
 * serve both directions. No function here keeps state, so they can be called in any order.
 */
#include "Shell/SettingsPage.h"

#include "Base/EnumNames.h"
#include "Interface/Strings.h"

namespace Quillora {

namespace {

// Both rawValue() and fromRawValue() read this table, so a changed spelling changes what is handed
// out and what is accepted together.
constexpr auto kGroupNames = enumNames<SettingsGroup>({
    { SettingsGroup::dictation, u"dictation" },
    { SettingsGroup::writing, u"writing" },
    { SettingsGroup::thisComputer, u"thisComputer" },
    { SettingsGroup::account, u"account" },
});
// The table is looked up by value and by name, so the build stops if the pairs are not one to one.
static_assert(kGroupNames.isOneToOne());

// The word "account" is a page here and a group in the table above. The tables are separate, so a
// raw name has a meaning only together with the enum it is read for.
constexpr auto kPageNames = enumNames<SettingsPage>({
    { SettingsPage::keys, u"keys" },
    { SettingsPage::language, u"language" },
    { SettingsPage::sound, u"sound" },
    { SettingsPage::voiceCommands, u"voiceCommands" },
    { SettingsPage::notes, u"notes" },
    { SettingsPage::history, u"history" },
    { SettingsPage::privacy, u"privacy" },
    { SettingsPage::permissions, u"permissions" },
    { SettingsPage::connectors, u"connectors" },
    { SettingsPage::about, u"about" },
    { SettingsPage::account, u"account" },
    { SettingsPage::dataAndPrivacy, u"dataAndPrivacy" },
});
static_assert(kPageNames.isOneToOne());

// The title and the summary are keys of the interface strings: the index reads in the user's
// language.
struct PageTexts {
    QStringView titleKey;
    // Unlike its neighbours this is the text itself, not a key: masthead() returns it without a
    // lookup in Strings, so it reads the same in every language.
    QStringView masthead;
    QStringView summaryKey;
    SettingsGroup group;
};

// The views point at string literals, which live as long as the program, so the result may be kept
// after the call. The switch has no default, which lets a compiler warn when a new page has no
// case.
PageTexts texts(SettingsPage page)
{
    using G = SettingsGroup;
    switch (page) {
    case SettingsPage::keys:
        return { u"settings.page.keys.title", u"The keys you hold to talk.",
                 u"settings.page.keys.summary", G::dictation };
    case SettingsPage::language:
        return { u"settings.page.language.title", u"What you say, and what gets written.",
                 u"settings.page.language.summary", G::dictation };
    case SettingsPage::sound:
        return { u"settings.page.sound.title",
                 u"The microphone, what you hear, and where the pill sits.",
                 u"settings.page.sound.summary", G::dictation };
    case SettingsPage::voiceCommands:
        return { u"settings.page.voice_commands.title", u"Things you say that don't get typed.",
                 u"settings.page.voice_commands.summary", G::dictation };
    case SettingsPage::notes:
        return { u"settings.page.notes.title", u"Where your writing is kept.",
                 u"settings.page.notes.summary", G::writing };
    case SettingsPage::history:
        return { u"settings.page.history.title", u"Everything you've said into another app.",
                 u"settings.page.history.summary", G::writing };
    case SettingsPage::privacy:
        return { u"settings.page.privacy.title", u"What stays on this computer, and what does not.",
                 u"settings.page.privacy.summary", G::thisComputer };
    case SettingsPage::permissions:
        return { u"settings.page.permissions.title", u"What the desktop has to let Quillora do.",
                 u"settings.page.permissions.summary", G::thisComputer };
    case SettingsPage::connectors:
        return { u"settings.page.connectors.title", u"MCP clients, and what they may read.",
                 u"settings.page.connectors.summary", G::thisComputer };
    case SettingsPage::about:
        return { u"settings.page.about.title", u"This copy of Quillora.",
                 u"settings.page.about.summary", G::thisComputer };
    case SettingsPage::account:
        return { u"settings.page.account.title", u"Who you are to the Quillora service.",
                 u"settings.page.account.summary", G::account };
    case SettingsPage::dataAndPrivacy:
        return { u"settings.page.data_and_privacy.title",
                 u"What the service holds, and what it does not.",
                 u"settings.page.data_and_privacy.summary", G::account };
    }
    // Reached only by a value that is none of the enum's named pages, such as one cast from a
    // number.
    return { u"", u"", u"", G::dictation };
}

} // namespace

namespace SettingsGroups {

QString rawValue(SettingsGroup group)
{
    return kGroupNames.name(group);
}

std::optional<SettingsGroup> fromRawValue(QStringView rawValue)
{
    return kGroupNames.value(rawValue);
}

QString title(SettingsGroup group)
{
    switch (group) {
    case SettingsGroup::dictation:
        return Strings::get(u"settings.group.dictation");
    case SettingsGroup::writing:
        return Strings::get(u"settings.group.writing");
    case SettingsGroup::thisComputer:
        return Strings::get(u"settings.group.this_computer");
    case SettingsGroup::account:
        return Strings::get(u"settings.group.account");
    }
    // Only a value outside the four groups gets here; it yields a null string and asks Strings for
    // nothing.
    return {};
}

// The order is that of allSettingsPages, not of the switch in texts(). For the writing group the
// loop keeps notes and then history, and skips the other ten.
QList<SettingsPage> pages(SettingsGroup group)
{
    QList<SettingsPage> pages;
    for (const SettingsPage page : allSettingsPages) {
        if (SettingsPages::group(page) == group)
            pages.append(page);
    }
    return pages;
}

} // namespace SettingsGroups

namespace SettingsPages {

QString rawValue(SettingsPage page)
{
    return kPageNames.name(page);
}

std::optional<SettingsPage> fromRawValue(QStringView rawValue)
{
    return kPageNames.value(rawValue);
}

QString title(SettingsPage page)
{
    return Strings::get(texts(page).titleKey);
}

QString masthead(SettingsPage page)
{
    // Copies the characters into a string of its own, so the caller holds no view of the table.
    return texts(page).masthead.toString();
}

QString summary(SettingsPage page)
{
    return Strings::get(texts(page).summaryKey);
}

SettingsGroup group(SettingsPage page)
{
    return texts(page).group;
}

// The default case means a page added to the enum polls nothing until it is given a case here, and
// the compiler will not point it out.
std::set<Requirement> polledRequirements(SettingsPage page)
{
    switch (page) {
    case SettingsPage::keys:
        return { Requirement::accessibility, Requirement::inputMonitoring };
    case SettingsPage::language:
        return { Requirement::microphone, Requirement::speechRecognition,
                 Requirement::speechModel };
    // The permissions page polls the same set as the index, so a change to the customer-facing
    // requirements reaches both.
    case SettingsPage::permissions:
        return indexPolledRequirements();
    default:
        return {};
    }
}

std::set<Requirement> indexPolledRequirements()
{
    // The set orders the requirements by enum value and drops repeats, so the order of
    // customerFacingRequirements is not kept.
    return { customerFacingRequirements.begin(), customerFacingRequirements.end() };
}

// Only the presence of a requirement counts; which one it is makes no difference to the page
// chosen.
std::optional<SettingsPage> landing(std::optional<Requirement> focusedRequirement)
{
    if (!focusedRequirement)
        return std::nullopt;
    return SettingsPage::permissions;
}

std::optional<SettingsPage> carryingFault(std::optional<Requirement> requirement)
{
    // Goes through landing(), so a fault and a focused requirement lead to the same page.
    return landing(requirement);
}

} // namespace SettingsPages

} // namespace Quillora
