/*
 * Turns readiness, recent notes and the dictation key's text into what the home card shows: a
 * state line, a line below it and a list of doors. Both lines ask for the most urgent broken
 * requirement first and mention the key only when there is none, so they tell the same story.
 * Bracketed keys in those sentences are cut out by sentenceParts. The model works on the notes,
 * time and calendar it was built with, so fresh texts need a new model.
 */
#include "Home/HomeModel.h"

#include "Base/Text.h"
#include "Base/Uuid.h"
#include "Onboarding/RequirementCopy.h"

#include <algorithm>

namespace Quillora {

QString HomeDoor::id() const
{
    return kind == Kind::newNote ? QStringLiteral("newNote") : uuidText(note);
}

QString HomeRecents::title(const HomeNote &note)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(note.firstLine);
    return trimmed.isEmpty() ? HomeModel::untitled.toString() : trimmed;
}

QList<HomeDoor> HomeRecents::rows(const QList<HomeNote> &notes, const QDateTime &now,
                                  const NoteCalendar::Calendar &calendar, int limit)
{
    if (limit <= 0)
        return {};
    QList<HomeNote> sorted = notes;
    // The id breaks ties so that notes edited at the same time keep one order, whatever order the
    // caller passed them in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const HomeNote &a, const HomeNote &b) {
        if (a.editedAt != b.editedAt)
            return a.editedAt > b.editedAt;
        return uuidText(a.id) < uuidText(b.id);
    });
    QList<HomeDoor> doors;
    for (const HomeNote &note : sorted) {
        if (doors.size() >= limit)
            break;
        HomeDoor door;
        door.kind = HomeDoor::Kind::note;
        door.note = note.id;
        door.title = title(note);
        door.preview = NoteCalendar::rowTitle(note.editedAt, now, calendar);
        doors.append(door);
    }
    return doors;
}

HomeModel::HomeModel(Readiness readiness, QList<HomeNote> notes, bool isLockable, QDateTime now,
                     NoteCalendar::Calendar calendar)
    : m_readiness(std::move(readiness))
    , m_notes(std::move(notes))
    , m_isLockable(isLockable)
    , m_now(std::move(now))
    , m_calendar(std::move(calendar))
{
}

std::optional<Requirement> HomeModel::brokenRequirement() const
{
    return m_readiness.mostUrgent();
}

QString HomeModel::stateLine(const QString &key) const
{
    // A broken requirement outranks the key hint. The cases are grouped by what the user loses:
    // hearing, typing or polishing.
    if (const std::optional<Requirement> broken = brokenRequirement()) {
        switch (*broken) {
        case Requirement::microphone:
        case Requirement::speechRecognition:
        case Requirement::speechModel:
            return QStringLiteral("Quillora can't hear you.");
        case Requirement::accessibility:
        case Requirement::inputMonitoring:
            return QStringLiteral("Quillora can't type for you.");
        case Requirement::polishEngine:
            return QStringLiteral("The polisher is offline.");
        }
    }
    if (key.isEmpty())
        return mastheadTitle.toString();
    return QStringLiteral("Hold [") + key + QStringLiteral("] and talk.");
}

QString HomeModel::stateSubline(const QString &key) const
{
    if (const std::optional<Requirement> broken = brokenRequirement()) {
        // Only the polish engine gets a reassuring line, because dictation goes on without it; the
        // other requirements use the headline for their current state.
        if (*broken == Requirement::polishEngine)
            return QStringLiteral("Dictation still works; the words arrive raw.");
        return RequirementCopy::headline(*broken, m_readiness[*broken]);
    }
    if (key.isEmpty())
        return QStringLiteral("Set a dictation key in Settings.");
    const QString anywhere = QStringLiteral("Anywhere on this computer.");
    if (!m_isLockable)
        return anywhere;
    // The key text is doubled inside one bracket pair, so sentenceParts yields a single key run:
    // "F5" gives "F5F5".
    return anywhere + QStringLiteral(" Tap [") + key + key + QStringLiteral("] to keep listening.");
}

QList<HomeDoor> HomeModel::doors() const
{
    HomeDoor newNote;
    newNote.kind = HomeDoor::Kind::newNote;
    newNote.title = QStringLiteral("New note");
    newNote.key = QStringLiteral("Ctrl+N");
    QList<HomeDoor> doors { newNote };
    doors.append(HomeRecents::rows(m_notes, m_now, m_calendar, HomeRecents::limit));
    return doors;
}

std::optional<QString> HomeModel::emptyLine() const
{
    // Tests the notes rather than doors(), which holds the new-note door even for an empty
    // notebook.
    if (m_notes.isEmpty())
        return QStringLiteral("Nothing written yet.");
    return std::nullopt;
}

bool HomeMarkPolicy::animates(bool isKey, bool isVisible, bool lowPower, bool pillIsLive)
{
    return isKey && isVisible && !lowPower && !pillIsLive;
}

// One pass with a single buffer, whose meaning inKey decides. "Hold [F5] and talk." gives words
// "Hold ", key "F5", words " and talk."; spaces are kept. Brackets do not nest: a "[" inside a key
// run and a "]" outside one are ordinary characters.
QList<SentencePart> sentenceParts(const QString &text)
{
    QList<SentencePart> parts;
    QString pending;
    bool inKey = false;
    for (const QChar c : text) {
        if (!inKey) {
            if (c == u'[') {
                if (!pending.isEmpty())
                    parts.append({ SentencePart::Kind::words, pending });
                pending.clear();
                inKey = true;
            } else {
                pending += c;
            }
        } else if (c == u']') {
            parts.append({ SentencePart::Kind::key, pending });
            pending.clear();
            inKey = false;
        } else {
            pending += c;
        }
    }
    // Text still pending inside a key run is left out here, so "Press [F5" yields only the words
    // "Press ".
    if (!inKey && !pending.isEmpty())
        parts.append({ SentencePart::Kind::words, pending });
    return parts;
}

} // namespace Quillora
