#pragma once

// A snippet: a short spoken trigger typed out as a longer expansion, its file "snippets.json",
// and the rules that judge how a trigger could misfire.

#include "Storage/JsonFileStore.h"
#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Words/VocabularyRow.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace Quillora {

class Clock;

struct Snippet {
    QUuid id;
    QString trigger;
    QString expansion;
    bool matchesInsideSentence = false; // false: fires only when the whole utterance is the trigger
    bool isEnabled = true;
    QDateTime addedAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool isDeleted() const { return deletedAt.has_value(); }
    // The trigger as normalised words, read exactly as dictated text is read.
    QStringList triggerWords() const;
    // Has trigger words and a non-empty expansion (an expansion of one space counts).
    bool isUsable() const;

    bool operator==(const Snippet &) const = default;

    QJsonObject toJson() const;
    // Missing or null keys take their defaults; a wrong type throws Json::DecodeError.
    static Snippet fromJson(const QJsonValue &value, const QDateTime &now);
};

namespace CommonWords {
// One-word triggers that are everyday words fire by accident in ordinary speech.
const QSet<QString> &list();
// The same words in the order they are written down, for checking the list itself.
const QStringList &entries();
} // namespace CommonWords

class SnippetRisk {
public:
    enum class Kind { safe, empty, duplicate, commonWord };

    static SnippetRisk safe() { return SnippetRisk(Kind::safe); }
    static SnippetRisk empty() { return SnippetRisk(Kind::empty); }
    static SnippetRisk duplicate() { return SnippetRisk(Kind::duplicate); }
    static SnippetRisk commonWord(QString suggestion)
    {
        return SnippetRisk(Kind::commonWord, std::move(suggestion));
    }

    Kind kind() const { return m_kind; }
    // Another trigger offered instead, for `commonWord`.
    const QString &suggestion() const { return m_suggestion; }
    bool isDangerous() const { return m_kind != Kind::safe; }

    bool operator==(const SnippetRisk &) const = default;

    // `editing` is the snippet being edited, whose own row never counts as a duplicate.
    static SnippetRisk assess(const QString &trigger, const QList<Snippet> &snippets,
                              const std::optional<QUuid> &editing);
    // Snippets after another live, usable-looking snippet with the same trigger words: only the
    // first of them can ever fire.
    static QSet<QUuid> unreachableDuplicateIDs(const QList<Snippet> &snippets);
    static QList<QList<Snippet>> conflictGroups(const QList<Snippet> &snippets);
    // The same, given each snippet's trigger words (`words[i]` of `snippets[i]`).
    static QList<QList<Snippet>> conflictGroups(const QList<Snippet> &snippets,
                                                const QList<QStringList> &words);

private:
    explicit SnippetRisk(Kind kind, QString suggestion = {})
        : m_kind(kind)
        , m_suggestion(std::move(suggestion))
    {
    }
    Kind m_kind;
    QString m_suggestion;
};

class SnippetStore {
public:
    static inline const QString filename = QStringLiteral("snippets.json");
    // Snippets may carry long texts; a file beyond this is none of ours and is not read.
    static constexpr qint64 maximumFileBytes = 16 * 1024 * 1024;

    // `directory` is the per-user data folder (a temporary one in tests).
    explicit SnippetStore(QString directory, SharedNotNull<Clock> clock = Clock::system());

    const QString &directory() const { return m_file.folder(); }
    QString filePath() const { return m_file.path(); }

    // Never fails: a missing, empty or unreadable file, or one that is not an array, gives none;
    // a malformed row is dropped while the others load.
    QList<Snippet> load() const;
    // Reads the file first, so an unreadable one is kept aside before it is replaced. Throws
    // Files::FileError; after a failed write the previous file is intact.
    void save(const QList<Snippet> &snippets) const;
    // The same for rows the caller already holds from this store's own load: the file is read
    // only when this store never read it.
    void saveHeld(const QList<Snippet> &snippets) const;
    // saveHeld in two steps, so that a writer can let go of the rows before the disk is touched:
    // the file's bytes for some rows, then writing what encode() made of rows held as above.
    static QByteArray encode(const QList<Snippet> &snippets);
    void writeHeld(const QByteArray &encoded) const;
    // Removes the file (a sign-out whose empty list cannot be written); an unreadable one is kept
    // aside instead, as a save would keep it. False when the file stays.
    bool remove() const;

private:
    // Remembers what the last read found; reading and saving do not change the store's value.
    mutable JsonFileStore m_file;
    SharedNotNull<Clock> m_clock;
};

} // namespace Quillora
