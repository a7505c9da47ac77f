/*
 * Puts together the notebook's messages about deleted and restored notes, cleaning up the titles
 * and reasons they quote. Titles go through one helper, so a blank one reads as the untitled text
 * in each message that names a note. Which note to select next is left to NoteGrouping.
 */
#include "NoteDeletion.h"

#include "NoteGrouping.h"

#include "Base/Text.h"
#include "Interface/Strings.h"

namespace Quillora::NoteDeletion {

namespace {

QString shownTitle(const QString &title)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(title);
    return trimmed.isEmpty() ? untitled() : trimmed;
}

QString shownReason(const QString &reason)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(reason);
    // The stock reason is returned as it stands, without passing the full-stop step below.
    if (trimmed.isEmpty())
        return Strings::get(Strings::Key::notesNoticeTrashFailedReason);
    // A full stop is added only where it is lacking: "Disk full" becomes "Disk full.", and "Disk
    // full." stays.
    return trimmed.endsWith(QLatin1Char('.')) ? trimmed : trimmed + QLatin1Char('.');
}

} // namespace

QString undoMessage(const QString &title)
{
    return Strings::format(Strings::Key::notesNoticeTrashed, { shownTitle(title) });
}

QString failureMessage(const QString &title, const QString &reason)
{
    return Strings::format(Strings::Key::notesNoticeTrashFailed,
                           { shownTitle(title), shownReason(reason) });
}

QString restoredMessage(const QString &title)
{
    return QStringLiteral("“") + shownTitle(title) + QStringLiteral("” is back.");
}

QString untitled()
{
    return Strings::get(Strings::Key::notesUntitled);
}

std::optional<QString> confirmation(int count)
{
    if (count < 2)
        return std::nullopt;
    return Strings::format(Strings::Key::notesConfirmDeleteMany, { QString::number(count) });
}

std::optional<QUuid> selection(const QUuid &removed, const QList<NoteGroup> &groups)
{
    return NoteGrouping::selection(removed, groups);
}

} // namespace Quillora::NoteDeletion
