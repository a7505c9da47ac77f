// Runs the search patterns of the history and the notebook, made from arbitrary text, against
// tables shaped like the stores' (SearchPatternCheck.h). Seeds and every input that once failed
// live in corpus/search/; the Notes tests replay them against the stores' own migrations. The
// stores themselves are not built here (their coroutines do not build with every clang), so the
// tables are made from the same statements.

#include "SearchPatternCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Quillora::SearchPatternCheck checker([](SQLite::Database &db) {
        db.exec("CREATE TABLE dictation (\n"
                "  id            TEXT PRIMARY KEY,\n"
                "  text          TEXT NOT NULL,\n"
                "  raw_text      TEXT NOT NULL,\n"
                "  captured_at   INTEGER NOT NULL,\n"
                "  app_name      TEXT NOT NULL,\n"
                "  app_bundle_id TEXT,\n"
                "  was_rescued   INTEGER NOT NULL DEFAULT 0\n"
                ")");
        db.exec("CREATE VIRTUAL TABLE dictation_fts USING fts5(\n"
                "  text, raw_text, app_name,\n"
                "  content='dictation', content_rowid='rowid'\n"
                ")");
        db.exec("CREATE TABLE note (\n"
                "  id          TEXT PRIMARY KEY,\n"
                "  path        TEXT NOT NULL UNIQUE,\n"
                "  title       TEXT NOT NULL,\n"
                "  body        TEXT NOT NULL,\n"
                "  created_at  INTEGER NOT NULL,\n"
                "  modified_at INTEGER NOT NULL,\n"
                "  file_size   INTEGER NOT NULL,\n"
                "  file_mtime  INTEGER NOT NULL\n"
                ")");
        db.exec("CREATE VIRTUAL TABLE note_fts USING fts5(\n"
                "  title, body,\n"
                "  content='note', content_rowid='rowid',\n"
                "  tokenize=\"unicode61 tokenchars '#_'\"\n"
                ")");
    });
    const auto fault
        = checker.check(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (fault) {
        std::fprintf(stderr, "%s\n%s\n", fault->what.c_str(), fault->text.toUtf8().constData());
        std::abort();
    }
    return 0;
}
