/*
 * Works out the status line, the send command's state and a note's menu purely from the arguments,
 * keeping nothing between calls. For the status line, text() chooses one variant by priority and
 * display() puts it into words; both pass a failure's reason through unchanged, so shortReason()
 * has to be applied separately. For the menu, items() builds the full layout and verbs() filters
 * that same list, which keeps order, keys and enabling identical in both.
 */
#include "PageStatus.h"

namespace Quillora {

namespace StatusLine {

int wordCount(const QString &text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        // QChar::isSpace covers the White_Space property, line and paragraph separators too.
        const bool space = c.isSpace();
        // A word is counted at its first character, so repeated, leading and trailing space adds
        // nothing: " one  two " gives 2. Punctuation standing alone counts too: "a - b" gives 3.
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

Text text(const std::optional<QString> &selection, const std::optional<QString> &saveFailure)
{
    // A failure wins even when its reason is empty, since only its presence is tested.
    if (saveFailure)
        return SaveFailed { *saveFailure };
    if (selection) {
        const int words = wordCount(*selection);
        // A selection of nothing but white space has 0 words and falls through to Nothing.
        if (words > 0)
            return Selection { words };
    }
    return Nothing {};
}

QString shortReason(const QString &reason)
{
    QString shortened;
    shortened.reserve(reason.size());
    qsizetype at = 0;
    while (at < reason.size()) {
        const qsizetype open = reason.indexOf(u'\u201C', at);
        const qsizetype close = open < 0 ? -1 : reason.indexOf(u'\u201D', open + 1);
        // True both when no quotation is left and when one is never closed; the rest is then
        // copied as it stands, so no text is lost after a stray opening mark.
        if (close < 0) {
            shortened += QStringView(reason).mid(at);
            break;
        }
        shortened += QStringView(reason).mid(at, open - at);
        // Continues after the closing mark, dropping the marks with the quoted text: "file “a”."
        // becomes "file ." here and "file." after the replacements below.
        at = close + 1;
    }
    // The space that stood before the quotation goes with it.
    shortened.replace(QStringLiteral(" ."), QStringLiteral("."));
    shortened.replace(QStringLiteral(" :"), QStringLiteral(":"));
    shortened.replace(QStringLiteral(" ,"), QStringLiteral(","));
    // A quotation at either end leaves its neighbouring space at the edge of the text.
    return shortened.trimmed();
}

QString display(const Text &text)
{
    if (const auto *selection = std::get_if<Selection>(&text))
        return QString::number(selection->words)
            + (selection->words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"))
            + QStringLiteral(" selected");
    if (const auto *failed = std::get_if<SaveFailed>(&text))
        return QStringLiteral("Not saved \u2014 ") + failed->reason;
    return {};
}

std::optional<DictationHint> dictationHint(const QString &glyph)
{
    if (glyph.isEmpty())
        return std::nullopt;
    return DictationHint { QStringLiteral("hold"), glyph, QStringLiteral("to talk") };
}

} // namespace StatusLine

namespace SendTarget {

SendTargetState state(const std::optional<QString> &lastAppID, const QSet<QString> &runningAppIDs,
                      const std::optional<QString> &name, bool hasSelection)
{
    // The order matters: each optional is tested for a value before it is dereferenced.
    if (!lastAppID || lastAppID->isEmpty() || *lastAppID == ownAppID
        || !runningAppIDs.contains(*lastAppID) || !name || name->isEmpty())
        return SendTargetState::generic();
    // Without a selection the entry still names the application and carries its id, but is
    // disabled.
    return { QStringLiteral("Send Selection to ") + *name, hasSelection, *lastAppID };
}

} // namespace SendTarget

QString NoteMenuItem::id() const
{
    switch (verb) {
    case Verb::rename:
        return QStringLiteral("rename");
    case Verb::duplicate:
        return QStringLiteral("duplicate");
    case Verb::pin:
        // The flag is the present state, not the one the command leads to: the entry titled
        // "Unpin" has the id "pin(true)".
        return isPinned ? QStringLiteral("pin(true)") : QStringLiteral("pin(false)");
    case Verb::reveal:
        return QStringLiteral("reveal");
    case Verb::exportNote:
        return QStringLiteral("export");
    case Verb::remove:
        return QStringLiteral("delete");
    }
    return {};
}

namespace NoteRowMenu {

QList<std::optional<NoteMenuItem>> items(bool hasNote, bool isPinned)
{
    using M = MenuModifier;
    using Verb = NoteMenuItem::Verb;
    // Returns an optional so that entries and the empty separators fit in one list. Enabling
    // depends on hasNote alone, so the layout is the same with or without a note.
    const auto item = [hasNote](Verb verb, const QString &title, std::optional<MenuKey> key,
                                bool destructive = false, bool pinned = false) {
        NoteMenuItem entry;
        entry.verb = verb;
        entry.isPinned = pinned;
        entry.title = title;
        entry.key = std::move(key);
        entry.isDestructive = destructive;
        entry.isEnabled = hasNote;
        return std::optional<NoteMenuItem>(entry);
    };
    // The keys are the File menu's for the same commands.
    return {
        item(Verb::rename, QStringLiteral("Rename…"), std::nullopt),
        item(Verb::duplicate, QStringLiteral("Duplicate"),
             MenuKey(QStringLiteral("d"), { M::command })),
        item(Verb::pin, isPinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), std::nullopt,
             false, isPinned),
        std::nullopt,
        item(Verb::reveal, QStringLiteral("Show in File Manager"),
             MenuKey(QStringLiteral("r"), { M::command, M::shift })),
        item(Verb::exportNote, QStringLiteral("Export…"),
             MenuKey(QStringLiteral("e"), { M::command, M::shift })),
        std::nullopt,
        item(Verb::remove, QStringLiteral("Delete"),
             MenuKey(QStringLiteral("\u0008"), { M::command }), true),
    };
}

QList<NoteMenuItem> verbs(bool hasNote, bool isPinned)
{
    QList<NoteMenuItem> kept;
    for (const auto &entry : items(hasNote, isPinned)) {
        // Skips the two separators, leaving six entries in menu order.
        if (entry)
            kept.append(*entry);
    }
    return kept;
}

} // namespace NoteRowMenu

} // namespace Quillora
