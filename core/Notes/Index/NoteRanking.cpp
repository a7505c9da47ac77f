#include "NoteRanking.h"

#include "Storage/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Quillora::NoteRanking {

namespace {

// What one query's scores share: its phrases' weights and the index's mean row length, worked
// out at its first match exactly as bm25() does.
struct Shared {
    double meanLength = 0;
    std::vector<double> weights; // one per phrase of the query
    std::vector<double> counts; // the current match's hits, per phrase
};

int countMatch(const Fts5ExtensionApi *, Fts5Context *, void *count)
{
    ++*static_cast<sqlite3_int64 *>(count);
    return SQLITE_OK;
}

int share(const Fts5ExtensionApi *api, Fts5Context *fts, Shared &shared)
{
    sqlite3_int64 rows = 0;
    sqlite3_int64 tokens = 0;
    int rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK)
        rc = api->xColumnTotalSize(fts, -1, &tokens);
    if (rc != SQLITE_OK)
        return rc;
    shared.meanLength = double(tokens) / double(rows);
    const int phrases = api->xPhraseCount(fts);
    shared.weights.assign(size_t(phrases), 0.0);
    shared.counts.assign(size_t(phrases), 0.0);
    for (int i = 0; i < phrases; ++i) {
        sqlite3_int64 matching = 0;
        rc = api->xQueryPhrase(fts, i, &matching, &countMatch);
        if (rc != SQLITE_OK)
            return rc;
        // A phrase in more than half the rows would weigh less than nothing: it weighs next to
        // nothing instead, as in bm25().
        double weight
            = std::log((double(rows) - double(matching) + 0.5) / (double(matching) + 0.5));
        if (weight <= 0.0)
            weight = 1e-6;
        shared.weights[size_t(i)] = weight;
    }
    return SQLITE_OK;
}

// The row's length in tokens: the sum of its columns' lengths, which the docsize table holds as
// SQLite varints (big-endian groups of seven bits, the high bit saying another byte follows; a
// ninth byte gives all eight of its bits). None for a value that is not such a list.
bool rowLength(sqlite3_value *value, sqlite3_int64 &length)
{
    if (sqlite3_value_type(value) != SQLITE_BLOB)
        return false;
    const auto *at = static_cast<const unsigned char *>(sqlite3_value_blob(value));
    const unsigned char *end = at + sqlite3_value_bytes(value);
    length = 0;
    while (at < end) {
        sqlite3_uint64 column = 0;
        int read = 0;
        for (;;) {
            if (at == end)
                return false;
            const unsigned char byte = *at++;
            if (++read == 9) {
                column = (column << 8) | byte;
                break;
            }
            column = (column << 7) | (byte & 0x7f);
            if (!(byte & 0x80))
                break;
        }
        length += sqlite3_int64(column);
    }
    return true;
}

void freeShared(void *shared)
{
    delete static_cast<Shared *>(shared);
}

// note_rank(note_fts, docsize.sz): bm25() with every column weighing 1, its constants and its
// order of operations, so that the doubles agree.
void rank(const Fts5ExtensionApi *api, Fts5Context *fts, sqlite3_context *context, int count,
          sqlite3_value **values)
{
    constexpr double k1 = 1.2;
    constexpr double b = 0.75;
    sqlite3_int64 length = 0;
    if (count != 1 || !rowLength(values[0], length)) {
        sqlite3_result_error(context, "note_rank takes the row's docsize", -1);
        return;
    }
    auto *shared = static_cast<Shared *>(api->xGetAuxdata(fts, 0));
    if (!shared) {
        auto made = std::make_unique<Shared>();
        if (const int rc = share(api, fts, *made); rc != SQLITE_OK) {
            sqlite3_result_error_code(context, rc);
            return;
        }
        shared = made.release();
        if (const int rc = api->xSetAuxdata(fts, shared, &freeShared); rc != SQLITE_OK) {
            sqlite3_result_error_code(context, rc);
            return;
        }
    }
    std::fill(shared->counts.begin(), shared->counts.end(), 0.0);
    int hits = 0;
    int rc = api->xInstCount(fts, &hits);
    for (int i = 0; rc == SQLITE_OK && i < hits; ++i) {
        int phrase = 0;
        int column = 0;
        int offset = 0;
        rc = api->xInst(fts, i, &phrase, &column, &offset);
        if (rc == SQLITE_OK)
            shared->counts[size_t(phrase)] += 1.0;
    }
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
        return;
    }
    const double d = double(length);
    double score = 0.0;
    for (size_t i = 0; i < shared->weights.size(); ++i) {
        const double f = shared->counts[i];
        score += shared->weights[i]
            * ((f * (k1 + 1.0)) / (f + k1 * (1 - b + b * d / shared->meanLength)));
    }
    sqlite3_result_double(context, -1.0 * score);
}

} // namespace

void install(SQLite::Database &db)
{
    sqlite3 *handle = db.getHandle();
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if (!api || api->iVersion < 2
        || api->xCreateFunction(api, "note_rank", nullptr, &rank, nullptr) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("The note index cannot rank its matches."));
}

} // namespace Quillora::NoteRanking
