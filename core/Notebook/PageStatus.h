#pragma once

// What the line under the note page says, and the menu of one note's actions, as plain values:
// the views only draw them.

#include "Menus/MainMenuSpec.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace Quillora {

struct NoteRecord;

namespace StatusLine {

struct Selection {
    int words = 0;
    friend bool operator==(const Selection &, const Selection &) = default;
};
struct SaveFailed {
    QString reason;
    friend bool operator==(const SaveFailed &, const SaveFailed &) = default;
};
struct Nothing {
    friend bool operator==(const Nothing &, const Nothing &) = default;
};
using Text = std::variant<Selection, SaveFailed, Nothing>;

// The idle hint: "hold", the key cap's glyph, "to talk".
struct DictationHint {
    QString prefix;
    QString glyph;
    QString suffix;
    friend bool operator==(const DictationHint &, const DictationHint &) = default;
};

// Runs of characters between white space (line breaks included).
int wordCount(const QString &text);
// A save failure first, then a selection of at least one word, else nothing.
Text text(const std::optional<QString> &selection, const std::optional<QString> &saveFailure);
// A failure's description short enough for the line: the paths it quotes (“/home/…/.note.md.tmp-…”)
// left out, so "Could not create the file “…”." reads "Could not create the file.".
QString shortReason(const QString &reason);
// "1 word selected", "3 words selected", "Not saved — <reason>", or empty.
QString display(const Text &text);
// None for an empty glyph.
std::optional<DictationHint> dictationHint(const QString &glyph);

} // namespace StatusLine

// The title and state of the command that types the page's selected text into the application
// that last received a dictation.
struct SendTargetState {
    QString title;
    bool isEnabled = false;
    std::optional<QString> appID;
    friend bool operator==(const SendTargetState &, const SendTargetState &) = default;

    static SendTargetState generic() { return { QStringLiteral("Send to Last App"), false, {} }; }
};

namespace SendTarget {
// `lastAppID` is the application of the last successful insertion (none without one);
// `runningAppIDs` the running applications; `name` the display name of the running one with that
// id. The generic, disabled entry unless the last application is another one, still running and
// named; then "Send Selection to <name>", enabled with a selection.
SendTargetState state(const std::optional<QString> &lastAppID, const QSet<QString> &runningAppIDs,
                      const std::optional<QString> &name, bool hasSelection);
inline const QString ownAppID = QStringLiteral("dev.brackwater.quillora");
} // namespace SendTarget

// One entry of a note's menu (the list row's "More" and context menus, the footer's menu).
struct NoteMenuItem {
    enum class Verb { rename, duplicate, pin, reveal, exportNote, remove };
    Verb verb = Verb::rename;
    // For `pin`: whether the note is pinned now.
    bool isPinned = false;
    QString title;
    std::optional<MenuKey> key;
    bool isDestructive = false;
    bool isEnabled = true;

    // The verb's name, with the pin's flag: distinct within one menu.
    QString id() const;
    friend bool operator==(const NoteMenuItem &, const NoteMenuItem &) = default;
};

namespace NoteRowMenu {
// Eight positions; none is a separator. Without a note every entry is there and disabled.
QList<std::optional<NoteMenuItem>> items(bool hasNote, bool isPinned);
// The same without the separators.
QList<NoteMenuItem> verbs(bool hasNote, bool isPinned);
} // namespace NoteRowMenu

} // namespace Quillora
