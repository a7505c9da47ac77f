#pragma once

// The language the recogniser listens in for one dictation, and why: the pinned language, or in
// Auto the language last used in the front application, the last used anywhere, the system's own
// or the first ticked one. Nothing is guessed from the audio.

#include "Language/SpokenLanguage.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

class LanguageMemory;
class LanguageSelection;

class LanguageReason final {
public:
    enum class Kind { usedHere, picked, usedLast, systemDefault, firstCandidate };

    static LanguageReason usedHere(QString bundleID)
    {
        return LanguageReason(Kind::usedHere, std::move(bundleID));
    }
    static LanguageReason picked() { return LanguageReason(Kind::picked); }
    static LanguageReason usedLast() { return LanguageReason(Kind::usedLast); }
    static LanguageReason systemDefault() { return LanguageReason(Kind::systemDefault); }
    static LanguageReason firstCandidate() { return LanguageReason(Kind::firstCandidate); }

    Kind kind() const { return m_kind; }
    // The application the language was last used in, for `usedHere`.
    const QString &bundleID() const { return m_bundleID; }

    // One sentence for the interface; nothing for a pinned language. `usedHere` names the
    // application by `appName` when given, else by its bundle identifier.
    std::optional<QString> explanation(const std::optional<QString> &appName) const;

    bool operator==(const LanguageReason &) const = default;

private:
    explicit LanguageReason(Kind kind, QString bundleID = {})
        : m_kind(kind)
        , m_bundleID(std::move(bundleID))
    {
    }
    Kind m_kind;
    QString m_bundleID;
};

struct ResolvedLanguage {
    SpokenLanguage language;
    LanguageReason reason;

    // For the recogniser and for display names.
    QLocale locale() const { return QLocale(language.identifier()); }

    bool operator==(const ResolvedLanguage &) const = default;
};

namespace AutoLanguage {

ResolvedLanguage resolve(const LanguageSelection &selection,
                         const QList<SpokenLanguage> &candidates, const LanguageMemory &memory,
                         const std::optional<QString> &frontmostBundleID,
                         const SpokenLanguage &system);

} // namespace AutoLanguage

} // namespace Quillora
