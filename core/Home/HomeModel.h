#pragma once

#include "Notes/NoteGrouping.h"
#include "Onboarding/Readiness.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace Quillora {

// A recent note as the home room sees it.
struct HomeNote {
    QUuid id;
    // The first line as stored, untrimmed.
    QString firstLine;
    QDateTime editedAt;
    friend bool operator==(const HomeNote &, const HomeNote &) = default;
};

// A way out of the home room: a new note, or one of the recent notes.
struct HomeDoor {
    enum class Kind { note, newNote };
    Kind kind = Kind::newNote;
    // The note's id for a note door.
    QUuid note;
    QString title;
    // A date text for a note; empty for the new-note door.
    QString preview;
    // The key shown on the door, or none.
    std::optional<QString> key;

    // "newNote", or the note's id in upper-case 8-4-4-4-12 form.
    QString id() const;
    friend bool operator==(const HomeDoor &, const HomeDoor &) = default;
};

namespace HomeRecents {
inline constexpr int limit = 3;
// The `limit` most recently edited notes, newest first (equal times by id text), as doors.
QList<HomeDoor> rows(const QList<HomeNote> &notes, const QDateTime &now,
                     const NoteCalendar::Calendar &calendar, int limit);
// The first line without surrounding white space; "Untitled" when nothing is left.
QString title(const HomeNote &note);
} // namespace HomeRecents

// What the home card says: whether dictation works right now and how to start it. A run in
// square brackets stands for a key cap ("Hold [F5] and talk."); the view draws it as a chip.
class HomeModel {
public:
    static constexpr QStringView mastheadTitle = u"Ready when you are.";
    static constexpr QStringView untitled = u"Untitled";

    HomeModel(Readiness readiness, QList<HomeNote> notes, bool isLockable, QDateTime now,
              NoteCalendar::Calendar calendar);

    // `key` is the display text of the push-to-talk keys; it may be empty.
    QString stateLine(const QString &key) const;
    QString stateSubline(const QString &key) const;
    // The most urgent customer-facing problem, or none.
    std::optional<Requirement> brokenRequirement() const;
    bool hasRepair() const { return brokenRequirement().has_value(); }
    // The new-note door, then the recent notes.
    QList<HomeDoor> doors() const;
    // "Nothing written yet." for an empty notebook.
    std::optional<QString> emptyLine() const;

private:
    Readiness m_readiness;
    QList<HomeNote> m_notes;
    bool m_isLockable;
    QDateTime m_now;
    NoteCalendar::Calendar m_calendar;
};

// When the home mark may move: only in the key window on screen, never in low-power mode or
// while the pill is live.
namespace HomeMarkPolicy {
inline constexpr double idleOpacity = 0.28;
inline constexpr double idlePeriod = 6.0;
inline constexpr double markWidth = 64;
bool animates(bool isKey, bool isVisible, bool lowPower, bool pillIsLive);
} // namespace HomeMarkPolicy

// KeyedSentence: a sentence cut into words and key runs ("[F5]").
struct SentencePart {
    enum class Kind { words, key };
    Kind kind = Kind::words;
    QString text;
    friend bool operator==(const SentencePart &, const SentencePart &) = default;
};
// "[" opens a key run and "]" closes it; an empty run is an empty chip; a run never closed is
// dropped with its text; an empty run of words is skipped.
QList<SentencePart> sentenceParts(const QString &text);

} // namespace Quillora
