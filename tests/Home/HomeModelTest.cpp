/*
 * Checks the home page's model as plain values, without a window: the state lines chosen from
 * readiness and key, the doors built from notes, the splitting of a sentence into words and keys,
 * and the rule for animating the mark. The helpers fix the time, zone and locale, so results don't
 * depend on the machine. The tests start from a readiness with everything granted and change
 * single requirements, which ties a changed line to its cause.
 */
#include "Home/HomeModel.h"
#include "Onboarding/RequirementCopy.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

Readiness allGranted()
{
    std::map<Requirement, RequirementStatus> statuses;
    for (const Requirement r : allRequirements)
        statuses[r] = RequirementStatus::granted();
    return Readiness(statuses);
}

// Fixing the zone and language keeps day words such as "Today" the same on every machine.
NoteCalendar::Calendar utc()
{
    return { QTimeZone::utc(), QLocale(QLocale::English) };
}

// Noon leaves room for earlier notes on the same day: the oldest of the five door notes, four
// hours back, is still from 08:00 that day.
const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc());

HomeModel model(Readiness readiness, bool lockable = false, QList<HomeNote> notes = {})
{
    return HomeModel(std::move(readiness), std::move(notes), lockable, now, utc());
}

} // namespace

TEST(HomeModel, LinesFollowTheMostUrgentProblemThenTheKey)
{
    struct Case {
        const char *name;
        Readiness readiness;
        QString key;
        bool lockable;
        QString line;
        QString subline;
        std::optional<Requirement> broken;
    };
    // Stays the common starting point of the table: it is const, and setting() returns a changed
    // readiness instead of altering it.
    const Readiness granted = allGranted();
    // Each row settles one choice. With microphone and accessibility both broken, the microphone
    // is named; a missing polish engine is no problem at all. Only a truly empty key asks for one
    // to be set, so a single space still counts as a key.
    const std::vector<Case> cases = {
        { "all unknown", Readiness::unknown(), u"F5"_s, false, u"Hold [F5] and talk."_s,
          u"Anywhere on this computer."_s, std::nullopt },
        { "only polish offline",
          granted.setting(Requirement::polishEngine, RequirementStatus::unavailable(u"off"_s)),
          u"F5"_s, false, u"Hold [F5] and talk."_s, u"Anywhere on this computer."_s, std::nullopt },
        { "microphone before accessibility",
          granted.setting(Requirement::microphone, RequirementStatus::denied())
              .setting(Requirement::accessibility, RequirementStatus::notDetermined()),
          u"F5"_s, false, u"Quillora can't hear you."_s,
          u"Turn on Microphone so Quillora can hear you"_s, Requirement::microphone },
        { "accessibility restricted",
          granted.setting(Requirement::accessibility, RequirementStatus::restricted()), u"F5"_s,
          false, u"Quillora can't type for you."_s,
          u"Accessibility is blocked by your organization"_s, Requirement::accessibility },
        { "speech recognition stale",
          granted.setting(Requirement::speechRecognition, RequirementStatus::grantedButBroken()),
          u"F5"_s, false, u"Quillora can't hear you."_s,
          RequirementCopy::headline(Requirement::speechRecognition,
                                    RequirementStatus::grantedButBroken()),
          Requirement::speechRecognition },
        { "no key", granted, QString(), false, u"Ready when you are."_s,
          u"Set a dictation key in Settings."_s, std::nullopt },
        { "a space is a key", granted, u" "_s, false, u"Hold [ ] and talk."_s,
          u"Anywhere on this computer."_s, std::nullopt },
        { "lockable", granted, u"F5"_s, true, u"Hold [F5] and talk."_s,
          u"Anywhere on this computer. Tap [F5F5] to keep listening."_s, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HomeModel home = model(c.readiness, c.lockable);
        EXPECT_EQ(home.stateLine(c.key), c.line);
        EXPECT_EQ(home.stateSubline(c.key), c.subline);
        EXPECT_EQ(home.brokenRequirement(), c.broken);
        // A repair is offered exactly when a requirement is named as broken, so the two can't
        // drift apart.
        EXPECT_EQ(home.hasRepair(), c.broken.has_value());
    }
}

TEST(HomeModel, DoorsAreTheNewNoteAndTheThreeNewestNotes)
{
    QList<HomeNote> notes;
    for (int i = 0; i < 5; ++i)
        notes.append({ QUuid::createUuid(), u"Note %1"_s.arg(i), now.addSecs(-3600 * i) });
    const QList<HomeDoor> doors = model(allGranted(), false, notes).doors();
    // Five notes give four doors: one for a new note and three for the newest notes. The last is
    // therefore "Note 2", and notes 3 and 4 are left out.
    ASSERT_EQ(doors.size(), 4);
    EXPECT_EQ(doors[0].id(), u"newNote"_s);
    EXPECT_EQ(doors[0].title, u"New note"_s);
    EXPECT_EQ(doors[0].key, u"Ctrl+N"_s);
    EXPECT_EQ(doors[1].title, u"Note 0"_s);
    EXPECT_EQ(doors[1].preview, u"Today"_s);
    EXPECT_EQ(doors[3].title, u"Note 2"_s);
    // A note's door is identified by the note's UUID in upper case without braces.
    EXPECT_EQ(doors[1].id(), doors[1].note.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(model(allGranted(), false, notes).emptyLine(), std::nullopt);
    const HomeModel empty = model(allGranted());
    EXPECT_EQ(empty.doors().size(), 1);
    EXPECT_EQ(empty.emptyLine(), u"Nothing written yet."_s);
}

TEST(HomeModel, EqualTimesGoByIdTextAndLimitsBelowOneGiveNothing)
{
    const QUuid low = QUuid::fromString(u"00000000-0000-0000-0000-000000000001"_s);
    const QUuid high = QUuid::fromString(u"F0000000-0000-0000-0000-000000000001"_s);
    // The higher id is put first on purpose: "low" can only lead the result through the comparison
    // of ids, not by keeping the input order.
    const QList<HomeNote> notes = { { high, u"high"_s, now }, { low, u"low"_s, now } };
    const QList<HomeDoor> rows = HomeRecents::rows(notes, now, utc(), 3);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title, u"low"_s);
    EXPECT_TRUE(HomeRecents::rows(notes, now, utc(), 0).isEmpty());
    EXPECT_TRUE(HomeRecents::rows(notes, now, utc(), -1).isEmpty());
    // A title is trimmed first, and one with nothing left becomes "Untitled".
    EXPECT_EQ(HomeRecents::title({ low, u"  \n"_s, now }), u"Untitled"_s);
    EXPECT_EQ(HomeRecents::title({ low, u"  Shopping list  "_s, now }), u"Shopping list"_s);
}

TEST(HomeModel, SentencePartsAndTheMarkRule)
{
    using K = SentencePart::Kind;
    // Empty brackets still make a key part, with empty text.
    EXPECT_EQ(sentenceParts(u"Press [] now"_s),
              (QList<SentencePart> {
                  { K::words, u"Press "_s }, { K::key, QString() }, { K::words, u" now"_s } }));
    // A bracket that is never closed ends the sentence there: "A" appears neither as a key nor as
    // words.
    EXPECT_EQ(sentenceParts(u"Press [A"_s), (QList<SentencePart> { { K::words, u"Press "_s } }));
    EXPECT_EQ(sentenceParts(u"Hold [F5] and talk."_s),
              (QList<SentencePart> {
                  { K::words, u"Hold "_s }, { K::key, u"F5"_s }, { K::words, u" and talk."_s } }));
    // A closing bracket without an opening one is plain text, and a second opening one inside a
    // key belongs to the key.
    EXPECT_EQ(sentenceParts(u"a]b[[c]"_s),
              (QList<SentencePart> { { K::words, u"a]b"_s }, { K::key, u"[c"_s } }));
    // The one combination that animates; each line below flips a single argument and has to stop
    // it.
    EXPECT_TRUE(HomeMarkPolicy::animates(true, true, false, false));
    EXPECT_FALSE(HomeMarkPolicy::animates(false, true, false, false));
    EXPECT_FALSE(HomeMarkPolicy::animates(true, false, false, false));
    EXPECT_FALSE(HomeMarkPolicy::animates(true, true, true, false));
    EXPECT_FALSE(HomeMarkPolicy::animates(true, true, false, true));
}
