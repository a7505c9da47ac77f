/*
 * Checks how edited rows are exchanged with a service: changes picks what to send by comparing the
 * current rows with those of the last sync, and merge joins the answer with the current rows. Both
 * match rows by id and judge them by updatedAt, so the helpers build rows with fixed ids and
 * times. The last synced rows are what tells a local edit from a row that was merely left alone,
 * and a row dropped by the service from one that is new here.
 */
#include "WordsTestSupport.h"
#include "Words/VocabularyMirror.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

VocabularyEntry row(int id, double updated, QString phrase = {},
                    std::optional<double> lastUsed = {})
{
    VocabularyEntry e;
    e.id = Tests::fixedID(id);
    e.phrase = phrase.isEmpty() ? u"row %1"_s.arg(id) : phrase;
    e.addedAt = Tests::at(0);
    e.updatedAt = Tests::at(updated);
    if (lastUsed)
        e.lastUsedAt = Tests::at(*lastUsed);
    return e;
}

// A deletion is an edit too: updatedAt moves with deletedAt, or changes and merge would take the
// row for untouched.
VocabularyEntry tombstone(VocabularyEntry e, double at)
{
    e.deletedAt = Tests::at(at);
    e.updatedAt = Tests::at(at);
    return e;
}

QList<int> ids(const QList<VocabularyEntry> &rows)
{
    QList<int> result;
    // Relies on Tests::fixedID putting the number in the first field of the id.
    for (const VocabularyEntry &r : rows)
        result.append(int(r.id.data1));
    return result;
}

TEST(VocabularyMirrorChanges, NewOrLaterRowsInCurrentOrder)
{
    const QList<VocabularyEntry> synced { row(1, 10), row(2, 10), row(3, 10) };
    // Row 4 is new and goes despite its early time 1. Row 3 at 9 is older than its synced 10 and
    // row 2 is equal, so both stay; the tombstone at 11 is later than 10 and goes.
    const QList<VocabularyEntry> current { row(4, 1), row(3, 9), row(2, 10),
                                           tombstone(row(1, 10), 11) };
    EXPECT_EQ(ids(VocabularyMirror::changes(current, synced)), (QList<int> { 4, 1 }));
    // First sync: everything goes, tombstones included.
    EXPECT_EQ(ids(VocabularyMirror::changes(current, {})), (QList<int> { 4, 3, 2, 1 }));
}

TEST(VocabularyMirrorChanges, ComparesAtMillisecondsAndKeepsFirstSyncedCopy)
{
    // The first copy, at 10.001, is the one compared. Were the copy at 0 used, the unchanged row
    // would seem later and be sent.
    const QList<VocabularyEntry> synced { row(1, 10.001), row(1, 0) };
    EXPECT_TRUE(
        VocabularyMirror::changes(QList<VocabularyEntry> { row(1, 10.001) }, synced).isEmpty());
    EXPECT_EQ(ids(VocabularyMirror::changes(QList<VocabularyEntry> { row(1, 10.002) }, synced)),
              QList<int> { 1 });
}

TEST(VocabularyMirrorMerge, Table)
{
    struct Case {
        const char *name;
        QList<VocabularyEntry> server;
        QList<VocabularyEntry> current;
        QList<VocabularyEntry> synced;
        QList<VocabularyEntry> expected;
    };
    // A current row later than its synced copy, or without one, is a local edit: the later of it
    // and the server's copy stays, the local one on a tie. An unchanged row takes the server's
    // copy whatever its time, and goes if the server has none. Server rows with an id not found
    // here are appended in their order. So 15 against a synced 10 is an edit and loses to 20,
    // while an unchanged 10 gives way even to 3.
    const std::vector<Case> cases = {
        { "firstSyncKeepsLocalAndAppendsServer",
          { row(1, 5, u"server"_s), row(2, 5) },
          { row(1, 5, u"local"_s), row(3, 1) },
          {},
          { row(1, 5, u"local"_s), row(3, 1), row(2, 5) } },
        { "emptyCurrentTakesServerOrder",
          { row(2, 1), row(1, 1) },
          {},
          { row(1, 1) },
          { row(2, 1), row(1, 1) } },
        { "emptyServerKeepsOnlyLocalChanges",
          {},
          { row(1, 5), row(2, 9) },
          { row(1, 5), row(2, 5) },
          { row(2, 9) } },
        { "laterEditElsewhereWins",
          { row(1, 20, u"elsewhere"_s) },
          { row(1, 15, u"here"_s) },
          { row(1, 10) },
          { row(1, 20, u"elsewhere"_s) } },
        { "localTombstoneNewerStays",
          { row(1, 10) },
          { tombstone(row(1, 10), 15) },
          { row(1, 10) },
          { tombstone(row(1, 10), 15) } },
        { "serverLiveCopyNewerRevivesRow",
          { row(1, 20, u"revived"_s) },
          { tombstone(row(1, 10), 15) },
          { row(1, 10) },
          { row(1, 20, u"revived"_s) } },
        { "serverTombstoneReplacesUnchangedRow",
          { tombstone(row(1, 10), 12) },
          { row(1, 10) },
          { row(1, 10) },
          { tombstone(row(1, 10), 12) } },
        { "unchangedRowServerOlderStillTaken",
          { row(1, 3, u"older"_s) },
          { row(1, 10) },
          { row(1, 10) },
          { row(1, 3, u"older"_s) } },
        { "droppedByServerUnchangedGoes", {}, { row(1, 10) }, { row(1, 10) }, {} },
        { "equalTimesLocalWins",
          { row(1, 15, u"server"_s) },
          { row(1, 15, u"local"_s) },
          { row(1, 10) },
          { row(1, 15, u"local"_s) } },
        { "serverDuplicateIdFirstUsedNoneAppended",
          { row(1, 20, u"first"_s), row(1, 30, u"second"_s) },
          { row(1, 10) },
          { row(1, 10) },
          { row(1, 20, u"first"_s) } },
        { "currentDuplicateIdJudgedIndependently",
          { row(1, 20, u"server"_s) },
          { row(1, 25, u"a"_s), row(1, 10, u"b"_s) },
          { row(1, 10) },
          { row(1, 25, u"a"_s), row(1, 20, u"server"_s) } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VocabularyMirror::merge(c.server, c.current, c.synced), c.expected);
    }
}

TEST(VocabularyMirrorMerge, TakingTheServerCopyKeepsTheLocalLastUse)
{
    // The last-used time never travels, so the service's copy has none; the hint list must not
    // forget what the user used recently just because the row was edited on another device.
    const QList<VocabularyEntry> merged = VocabularyMirror::merge(
        QList<VocabularyEntry> { row(1, 20, u"edited elsewhere"_s) },
        QList<VocabularyEntry> { row(1, 10, u"x"_s, 18) }, QList<VocabularyEntry> { row(1, 10) });
    EXPECT_EQ(merged, (QList<VocabularyEntry> { row(1, 20, u"edited elsewhere"_s, 18) }));
}

TEST(VocabularyMirrorMerge, WorksForSnippetsWhichHaveNoLastUse)
{
    Snippet local = Tests::snippet(u"sig"_s, u"old"_s);
    Snippet remote = local;
    remote.expansion = u"new"_s;
    remote.updatedAt = local.updatedAt.addSecs(5);
    EXPECT_EQ(VocabularyMirror::merge(QList<Snippet> { remote }, QList<Snippet> { local },
                                      QList<Snippet> { local }),
              QList<Snippet> { remote });
}

} // namespace
