#pragma once

// Ranks a search with many matches as FTS5's own rank would (its default BM25, the same score to
// the last bit) at a fraction of the cost. FTS5's bm25() reads each match's length with a lookup
// statement of its own, run once a match: for a word in every one of 30,000 notes that is most of
// the search. "note_rank" takes the length from the row of the index's docsize table that the
// query joins beside the match instead, and so ranks in one pass.
//
// Usage, on a connection that holds the note index:
//     NoteRanking::install(db);
//     SELECT note_fts.rowid, note_rank(note_fts, note_fts_docsize.sz) AS rank
//     FROM note_fts JOIN note_fts_docsize ON note_fts_docsize.id = note_fts.rowid
//     WHERE note_fts MATCH ? ORDER BY rank LIMIT ?

#include <SQLiteCpp/Database.h>

namespace Quillora::NoteRanking {

// Adds "note_rank" to the connection's full-text functions. Once per connection: each call adds
// it again. Throws DatabaseError when the connection has no FTS5.
void install(SQLite::Database &db);

} // namespace Quillora::NoteRanking
