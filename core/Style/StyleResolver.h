#pragma once

#include "Style/StyleCategory.h"
#include "Style/StyleProfile.h"
#include "Style/StyleRegister.h"
#include "Style/StyleSettings.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora {

// Why an application sits in its category.
class StyleReason final {
public:
    enum class Kind { pinned, shipped, developerTools, declared, fallback, note };

    static StyleReason pinned(QString bundleID)
    {
        return { Kind::pinned, std::move(bundleID), {} };
    }
    static StyleReason shipped(QString bundleID)
    {
        return { Kind::shipped, std::move(bundleID), {} };
    }
    // `declaration` is the word of the application's own declaration that placed it (a desktop
    // entry's "TerminalEmulator", "IDE"…); the explanation names it.
    static StyleReason developerTools(QString bundleID, QString declaration = {})
    {
        return { Kind::developerTools, std::move(bundleID), std::move(declaration) };
    }
    // The application's own declaration of its kind placed it (in another category than code).
    static StyleReason declared(QString bundleID, QString declaration = {})
    {
        return { Kind::declared, std::move(bundleID), std::move(declaration) };
    }
    static StyleReason fallback() { return { Kind::fallback, {}, {} }; }
    static StyleReason note() { return { Kind::note, {}, {} }; }

    Kind kind() const { return m_kind; }
    // The identifier of pinned, shipped, developerTools and declared; empty otherwise.
    const QString &bundleID() const { return m_bundleID; }
    // The declared word of developerTools and declared; empty when unknown.
    const QString &declaration() const { return m_declaration; }

    // Only an application nothing is known about is named to the model.
    bool carriesAppName() const { return m_kind == Kind::fallback; }
    // Why the application sits where it does; `appName`, else the identifier, names it. None for
    // `pinned`: the caller words the user's own placement.
    std::optional<QString> explanation(const std::optional<QString> &appName) const;

    // The case and the identifier; the declared word only words the explanation.
    bool operator==(const StyleReason &other) const
    {
        return m_kind == other.m_kind && m_bundleID == other.m_bundleID;
    }

private:
    StyleReason(Kind kind, QString bundleID, QString declaration)
        : m_kind(kind)
        , m_bundleID(std::move(bundleID))
        , m_declaration(std::move(declaration))
    {
    }
    Kind m_kind;
    QString m_bundleID;
    QString m_declaration;
};

struct ResolvedStyle {
    StyleCategory category;
    StyleRegister style;
    StyleReason reason;

    // The register's profile; none for `off`.
    std::optional<StyleProfile> profile() const { return Quillora::profile(style); }
    // The application name for the polishing context: given only for a fallback reason.
    std::optional<QString> promptAppName(const std::optional<QString> &appName) const;

    bool operator==(const ResolvedStyle &other) const = default;
};

struct CategoryPlacement {
    StyleCategory category;
    StyleReason reason;
    bool operator==(const CategoryPlacement &other) const = default;
};

namespace StyleResolver {
inline const QString developerToolsCategoryType
    = QStringLiteral("public.app-category.developer-tools");

bool isDeveloperTool(const std::optional<QString> &applicationCategoryType);
struct Declaration {
    StyleCategory category;
    // The declared word that decided it ("TerminalEmulator", "Email"…, or the category type).
    QString word;
    bool operator==(const Declaration &other) const = default;
};
// The category an application's declaration of its kind puts it in: the developer-tools category
// type, or a desktop entry's Categories ("System;TerminalEmulator;"): development tools, IDEs,
// debuggers, version control and terminals write code, mail and word processors are read later,
// chat is people you know. A text editor alone ("Utility;TextEditor;") says nothing about code:
// most of what is written in one is prose. None for anything else.
std::optional<Declaration> declaredCategory(const std::optional<QString> &applicationCategoryType);
// A user placement beats the shipped table, both beat the application's own declaration, and an
// unknown application lands in `everythingElse`.
CategoryPlacement category(const std::optional<QString> &bundleID, const StyleSettings &settings,
                           const std::optional<QString> &applicationCategoryType);
ResolvedStyle resolve(const std::optional<QString> &bundleID, bool isNote,
                      const StyleSettings &settings,
                      const std::optional<QString> &applicationCategoryType);
} // namespace StyleResolver

} // namespace Quillora
