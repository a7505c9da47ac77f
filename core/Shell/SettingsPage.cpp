#include "Shell/SettingsPage.h"

#include "Base/EnumNames.h"

namespace Quillora {

namespace {

constexpr auto kGroupNames = enumNames<SettingsGroup>({
    { SettingsGroup::dictation, u"dictation" },
    { SettingsGroup::writing, u"writing" },
    { SettingsGroup::thisComputer, u"thisComputer" },
    { SettingsGroup::account, u"account" },
});
static_assert(kGroupNames.isOneToOne());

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

struct PageTexts {
    QStringView title;
    QStringView masthead;
    QStringView summary;
    SettingsGroup group;
};

PageTexts texts(SettingsPage page)
{
    using G = SettingsGroup;
    switch (page) {
    case SettingsPage::keys:
        return { u"Keys", u"The keys you hold to talk.",
                 u"What you hold to talk, and what each key does.", G::dictation };
    case SettingsPage::language:
        return { u"Language", u"What you say, and what gets written.",
                 u"What Quillora listens for, and what it writes.", G::dictation };
    case SettingsPage::sound:
        return { u"Microphone & sound", u"The microphone, what you hear, and where the pill sits.",
                 u"Which microphone to record from, the start cue, and where the pill sits.",
                 G::dictation };
    case SettingsPage::voiceCommands:
        return { u"Voice commands", u"Things you say that don't get typed.",
                 u"Phrases that act on the sentence instead of joining it.", G::dictation };
    case SettingsPage::notes:
        return { u"Notes", u"Where your writing is kept.",
                 u"Where your notes are kept, and how dictation lands in them.", G::writing };
    case SettingsPage::history:
        return { u"History", u"Everything you've said into another app.",
                 u"What is recorded when you dictate into another app.", G::writing };
    case SettingsPage::privacy:
        return { u"Privacy", u"What stays on this computer, and what does not.",
                 u"What leaves this computer, what is kept, and how to erase it.",
                 G::thisComputer };
    case SettingsPage::permissions:
        return { u"Permissions", u"What the desktop has to let Quillora do.",
                 u"What the desktop has to allow, and how to give it back.", G::thisComputer };
    case SettingsPage::connectors:
        return { u"Other tools", u"MCP clients, and what they may read.",
                 u"Claude, ChatGPT and other MCP clients, and what they may read.",
                 G::thisComputer };
    case SettingsPage::about:
        return { u"About", u"This copy of Quillora.", u"Version, appearance, and starting over.",
                 G::thisComputer };
    case SettingsPage::account:
        return { u"Account", u"Who you are to the Quillora service.",
                 u"The account you sign in with, and signing out.", G::account };
    case SettingsPage::dataAndPrivacy:
        return { u"Data and privacy", u"What the service holds, and what it does not.",
                 u"What the service keeps, and for how long.", G::account };
    }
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
        return QStringLiteral("Dictation");
    case SettingsGroup::writing:
        return QStringLiteral("Your writing");
    case SettingsGroup::thisComputer:
        return QStringLiteral("This computer");
    case SettingsGroup::account:
        return QStringLiteral("Account");
    }
    return {};
}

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
    return texts(page).title.toString();
}

QString masthead(SettingsPage page)
{
    return texts(page).masthead.toString();
}

QString summary(SettingsPage page)
{
    return texts(page).summary.toString();
}

SettingsGroup group(SettingsPage page)
{
    return texts(page).group;
}

std::set<Requirement> polledRequirements(SettingsPage page)
{
    switch (page) {
    case SettingsPage::keys:
        return { Requirement::accessibility, Requirement::inputMonitoring };
    case SettingsPage::language:
        return { Requirement::microphone, Requirement::speechRecognition,
                 Requirement::speechModel };
    case SettingsPage::permissions:
        return indexPolledRequirements();
    default:
        return {};
    }
}

std::set<Requirement> indexPolledRequirements()
{
    return { customerFacingRequirements.begin(), customerFacingRequirements.end() };
}

std::optional<SettingsPage> landing(std::optional<Requirement> focusedRequirement)
{
    if (!focusedRequirement)
        return std::nullopt;
    return SettingsPage::permissions;
}

std::optional<SettingsPage> carryingFault(std::optional<Requirement> requirement)
{
    return landing(requirement);
}

} // namespace SettingsPages

} // namespace Quillora
