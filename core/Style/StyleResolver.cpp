/*
 * Decides which category an application falls in, and from that the register to use and the reason
 * to show. resolve answers notes at once and passes everything else to category, which tries the
 * user's placement, the shipped table and the application's own declaration in turn. The reason
 * travels with the result: explanation turns it into a sentence, and promptAppName uses it to
 * decide whether the model hears the application's name. Nothing here keeps state between calls
 * apart from a constant table of phrases.
 */
#include "Style/StyleResolver.h"

#include <map>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// What a declared word calls the application, in the words of a sentence.
QString declaredKind(const QString &word, StyleReason::Kind kind)
{
    // The keys are the words declaredCategory can return for desktop entries. A word added there
    // without a phrase here falls through to the general wording below.
    static const std::map<QString, QString> kinds = {
        { u"TerminalEmulator"_s, u"a terminal"_s },
        { u"IDE"_s, u"a development environment"_s },
        { u"Debugger"_s, u"a debugger"_s },
        { u"RevisionControl"_s, u"a version control tool"_s },
        { u"Development"_s, u"a development tool"_s },
        { u"Email"_s, u"a mail app"_s },
        { u"WordProcessor"_s, u"a word processor"_s },
        { u"Chat"_s, u"a chat app"_s },
        { u"InstantMessaging"_s, u"a messaging app"_s },
        { u"IRCClient"_s, u"a chat app"_s },
    };
    if (const auto it = kinds.find(word); it != kinds.end())
        return it->second;
    // The developer-tools category type is not a key above, so an application placed by it is
    // described as "a developer tool". An empty word ends here too.
    return kind == StyleReason::Kind::developerTools ? u"a developer tool"_s
                                                     : u"a kind of app Quillora places here"_s;
}

} // namespace

std::optional<QString> StyleReason::explanation(const std::optional<QString> &appName) const
{
    const QString name = appName.value_or(m_bundleID);
    switch (m_kind) {
    case Kind::pinned:
        return std::nullopt;
    case Kind::shipped:
        return name + u" is one of the apps Quillora places here."_s;
    case Kind::developerTools:
    case Kind::declared:
        // With the name "Foo" and the word "IDE" this gives "Foo says it is a development
        // environment."
        return name + u" says it is "_s + declaredKind(m_declaration, m_kind) + u'.';
    case Kind::fallback:
        return u"Quillora hasn't seen this app before."_s;
    case Kind::note:
        return u"A capture is your own writing, not a message to somebody else."_s;
    }
    return std::nullopt;
}

std::optional<QString> ResolvedStyle::promptAppName(const std::optional<QString> &appName) const
{
    if (!reason.carriesAppName())
        return std::nullopt;
    return appName;
}

namespace StyleResolver {

bool isDeveloperTool(const std::optional<QString> &applicationCategoryType)
{
    // Compares the whole string, so the type is not recognised as one item of a longer list.
    return applicationCategoryType && *applicationCategoryType == developerToolsCategoryType;
}

std::optional<Declaration> declaredCategory(const std::optional<QString> &applicationCategoryType)
{
    if (!applicationCategoryType)
        return std::nullopt;
    // Has to be tested on its own: the type matches none of the desktop entry words below and
    // would otherwise end as nullopt. The type itself becomes the declared word.
    if (isDeveloperTool(applicationCategoryType))
        return Declaration { StyleCategory::code, *applicationCategoryType };
    // Desktop entry categories are case-sensitive words separated by semicolons.
    const QStringList declared = applicationCategoryType->split(u';', Qt::SkipEmptyParts);
    // The first word of the list the entry declares, the most telling first.
    const auto any
        = [&declared](std::initializer_list<QStringView> words) -> std::optional<QString> {
        // The outer loop runs over the wanted words, so their order decides and not the order in
        // the entry: "Development;IDE;" yields "IDE".
        for (const QStringView word : words) {
            for (const QString &category : declared) {
                // Spaces around a word are ignored, but its case must match.
                if (category.trimmed() == word)
                    return word.toString();
            }
        }
        return std::nullopt;
    };
    // A mail client that also chats is read later; a development tool that also mails still
    // writes code.
    if (auto word
        = any({ u"TerminalEmulator", u"IDE", u"Debugger", u"RevisionControl", u"Development" })) {
        return Declaration { StyleCategory::code, std::move(*word) };
    }
    // The groups are tried in order and the first hit wins: "Chat;Email;" stops here with "Email"
    // and never reaches the chat words.
    if (auto word = any({ u"Email", u"WordProcessor" }))
        return Declaration { StyleCategory::emailAndDocs, std::move(*word) };
    if (auto word = any({ u"Chat", u"InstantMessaging", u"IRCClient" }))
        return Declaration { StyleCategory::messages, std::move(*word) };
    return std::nullopt;
}

CategoryPlacement category(const std::optional<QString> &bundleID, const StyleSettings &settings,
                           const std::optional<QString> &applicationCategoryType)
{
    // Without an identifier neither a placement nor the shipped table can be consulted, and the
    // declared type is not consulted either.
    if (!bundleID || bundleID->isEmpty())
        return { StyleCategory::everythingElse, StyleReason::fallback() };
    if (const auto placed = settings.placement(*bundleID))
        return { *placed, StyleReason::pinned(*bundleID) };
    if (const auto shipped = StyleCategories::shipped(*bundleID))
        return { *shipped, StyleReason::shipped(*bundleID) };
    if (const auto declared = declaredCategory(applicationCategoryType)) {
        // Only the kind of reason differs between the two returns. A declaration that leads to
        // `code` is reported as developerTools, one that leads elsewhere as declared.
        if (declared->category == StyleCategory::code)
            return { StyleCategory::code, StyleReason::developerTools(*bundleID, declared->word) };
        return { declared->category, StyleReason::declared(*bundleID, declared->word) };
    }
    return { StyleCategory::everythingElse, StyleReason::fallback() };
}

ResolvedStyle resolve(const std::optional<QString> &bundleID, bool isNote,
                      const StyleSettings &settings,
                      const std::optional<QString> &applicationCategoryType)
{
    // A note ignores the application in front altogether, even one the user has pinned. Its
    // register still comes from the settings, so the user can change it.
    if (isNote) {
        return { StyleCategory::notes, settings.registerFor(StyleCategory::notes),
                 StyleReason::note() };
    }
    // Registers belong to categories and not to applications, so the category has to be settled
    // before the register can be looked up.
    const CategoryPlacement placed = category(bundleID, settings, applicationCategoryType);
    return { placed.category, settings.registerFor(placed.category), placed.reason };
}

} // namespace StyleResolver

} // namespace Quillora
