#pragma once

#include "Commands/VoiceCommand.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// What to do with one finished text: the text to type (commands stripped, snippets expanded),
// the keys to press after it, and what the notices say.
struct CommandPlan {
    QString textToInsert;
    QList<Keystroke> keystrokes;
    // Seconds between typing and pressing keys (and between lines pressed as Shift-Return).
    double settleDelay = 0;
    std::optional<QString> label;
    // The utterance ended with "scratch that": nothing is typed, routed or counted.
    bool discardsUtterance = false;
    std::optional<QString> snippetTrigger;
    // Line breaks of textToInsert pressed as Shift-Return, where Return would send.
    int pressedLineBreaks = 0;

    static CommandPlan plain(QString text)
    {
        CommandPlan plan;
        plan.textToInsert = std::move(text);
        return plan;
    }

    bool operator==(const CommandPlan &) const = default;
};

// Where a dictation was aimed when it began.
struct CaptureAim {
    bool editorHasFocus = false;
    bool quilloraIsFrontmost = false;
    std::optional<QString> frontmostBundleID;
    std::optional<QString> appName;
    std::optional<QString> applicationCategoryType;
    bool isSecureField = false;

    // The dictation goes to the notebook: commands become characters, nothing is pressed.
    bool isOwnPage() const { return editorHasFocus || quilloraIsFrontmost; }

    bool operator==(const CaptureAim &) const = default;
};

} // namespace Quillora
