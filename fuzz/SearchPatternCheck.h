#pragma once

// Whatever the user types into the history's or the notebook's search field must make a pattern
// that FTS5 accepts: both pattern builders are run as MATCH against in-memory tables shaped like
// the stores' ("dictation" with "dictation_fts", "note" with "note_fts"), holding a row of the
// same text. Shared by the fuzz target and by the test that replays its corpus; the test makes
// the tables with the stores' own migrations.

#include "Base/FtsPattern.h"
#include "History/HistoryQuery.h"
#include "Notes/Index/FTSQuery.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QStringDecoder>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <optional>
#include <string>

namespace Quillora {

class SearchPatternCheck {
public:
    struct Fault {
        std::string what;
        QString text;
    };

    explicit SearchPatternCheck(const std::function<void(SQLite::Database &)> &makeTables)
        : m_db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        makeTables(m_db);
    }

    std::optional<Fault> check(QByteArrayView bytes)
    {
        // Text typed into a field arrives as UTF-16 and may hold anything, lone surrogates too:
        // input that starts with a zero byte is read as UTF-16 units, anything else as UTF-8.
        if (!bytes.isEmpty() && bytes[0] == '\0') {
            bytes = bytes.sliced(1);
            return check(QString(reinterpret_cast<const QChar *>(bytes.data()), bytes.size() / 2));
        }
        return check(QStringDecoder(QStringDecoder::Utf8).decode(bytes));
    }

    std::optional<Fault> check(const QString &text)
    {
        // The notebook's field matches its last word as a prefix while it is typed; otherwise the
        // two fields read words alike.
        const std::optional<QString> history = HistoryQuery::pattern(text);
        const std::optional<QString> notes = FTSQuery::pattern(text);
        if (history != FtsPattern::pattern(text) || history.has_value() != notes.has_value())
            return Fault { "the history and the notebook read words apart", text };
        for (const QString &term : FTSQuery::terms(text)) {
            if (term.isEmpty() || term.contains(QLatin1Char('"')))
                return Fault { "a search term is empty or holds a quote", text };
        }
        if (!history)
            return std::nullopt;
        for (const QString &each : { *history, *notes }) {
            if (std::optional<Fault> fault = run(text, each.toStdString()))
                return fault;
        }
        return std::nullopt;
    }

private:
    std::optional<Fault> run(const QString &text, const std::string &pattern)
    {
        try {
            SQLite::Transaction transaction(m_db);
            const std::string row = text.toStdString();
            SQLite::Statement dictation(m_db,
                                        "INSERT INTO dictation\n"
                                        "    (id, text, raw_text, captured_at, app_name, "
                                        "app_bundle_id, was_rescued)\n"
                                        "VALUES ('A', ?, ?, 0, ?, NULL, 0)");
            dictation.bind(1, row);
            dictation.bind(2, row);
            dictation.bind(3, row);
            dictation.exec();
            m_db.exec("INSERT INTO dictation_fts (rowid, text, raw_text, app_name)\n"
                      "SELECT rowid, text, raw_text, app_name FROM dictation WHERE id = 'A'");
            SQLite::Statement note(m_db,
                                   "INSERT INTO note (id, path, title, body, created_at, "
                                   "modified_at, file_size, file_mtime)\n"
                                   "VALUES ('A', 'a.md', ?, ?, 0, 0, 0, 0)");
            note.bind(1, row);
            note.bind(2, row);
            note.exec();
            m_db.exec("INSERT INTO note_fts (rowid, title, body)\n"
                      "SELECT rowid, title, body FROM note WHERE path = 'a.md'");
            for (const char *query : { "SELECT dictation.id FROM dictation_fts\n"
                                       "JOIN dictation ON dictation.rowid = dictation_fts.rowid\n"
                                       "WHERE dictation_fts MATCH ?",
                                       "SELECT note.id, note_fts.rank FROM note_fts\n"
                                       "JOIN note ON note.rowid = note_fts.rowid\n"
                                       "WHERE note_fts MATCH ?\nORDER BY note_fts.rank" }) {
                SQLite::Statement match(m_db, query);
                match.bind(1, pattern);
                while (match.executeStep()) { }
            }
            // Left undone: every input meets the same empty tables.
        } catch (const SQLite::Exception &error) {
            return Fault { std::string("FTS5 refused the pattern ") + pattern + ": " + error.what(),
                           text };
        }
        return std::nullopt;
    }

    SQLite::Database m_db;
};

} // namespace Quillora
