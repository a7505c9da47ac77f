#pragma once

// The content of "words.json": the vocabulary words and the corrections, tombstones and disabled
// rows included (every reader filters for itself), and the recogniser hint list made from them.

#include "Storage/JsonFileStore.h"
#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Words/VocabularyRow.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace Quillora {

struct WordList {
    QList<VocabularyEntry> vocabulary;
    QList<CorrectionPair> corrections;

    static WordList empty() { return {}; }
    bool operator==(const WordList &) const = default;

    // The phrases of enabled words and the written texts of usable corrections, most recently
    // used first (ties: words before corrections, earlier rows first), trimmed, each text once
    // regardless of case, at most `limit`.
    QStringList contextualStrings(int limit) const;
    // `leadWith` first (trimmed, without repeats), then the hint list, at most `limit` in all.
    QStringList contextualStrings(const QStringList &leadWith, int limit) const;
    // Whether the hint list would hold more than `limit` texts: `contextualStrings(limit + 1)`
    // is longer than `limit`. It stops at the first text past the limit and orders nothing, so
    // asking costs the rows it reads, not a sort of all of them.
    bool hasContextualStringsBeyond(int limit) const;
};

class Clock;

class WordStore {
public:
    static inline const QString filename = QStringLiteral("words.json");
    // The user's own list may grow long (tens of thousands of rows); a file beyond this is none
    // of ours and is not read.
    static constexpr qint64 maximumFileBytes = 16 * 1024 * 1024;

    // `directory` is the per-user data folder (a temporary one in tests). `clock` gives the time
    // of reading for rows that lack one.
    explicit WordStore(QString directory, SharedNotNull<Clock> clock = Clock::system());

    const QString &directory() const { return m_file.folder(); }
    QString filePath() const { return m_file.path(); }

    // Never fails: a missing, empty or unreadable file gives empty lists; a bad row is dropped
    // alone.
    WordList load() const;
    // Reads the file first, so an unreadable one is kept aside before it is replaced. Throws
    // Files::FileError; the old file stays as it was.
    void save(const WordList &list) const;
    // The same for rows the caller already holds from this store's own load: the file is read
    // only when this store never read it, so an edit costs the encoding and the write alone.
    void saveHeld(const WordList &list) const;
    // saveHeld in two steps, so that a writer can let go of the rows before the disk is touched:
    // writes what encode() made of such rows.
    void writeHeld(const QByteArray &encoded) const;
    // Removes the file (a sign-out whose empty list cannot be written); an unreadable one is kept
    // aside instead, as a save would keep it. False when the file stays.
    bool remove() const;

    // The decoding rules of the file, for tests and the other readers of the same form. Throws
    // Json::DecodeError when the file as a whole is unreadable.
    static WordList decode(const QByteArray &bytes, const QDateTime &now);
    static QByteArray encode(const WordList &list);

private:
    // Remembers what the last read found; reading and saving do not change the store's value.
    mutable JsonFileStore m_file;
    SharedNotNull<Clock> m_clock;
};

} // namespace Quillora
