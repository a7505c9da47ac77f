#pragma once

#include "Insertion/Insertion.h"

#include "Base/NotNull.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace Quillora {

class Clock;
class FocusedElement;
class KeystrokePoster;
class Pasteboard;
class Workspace;

// Types a text at the caret of the front application: through the accessibility interface when
// the focused field takes it, else by pasting it with the keyboard while keeping the user's
// clipboard. Every successful insertion is kept in `history()`. Main thread only.
class TextInserter final : public QObject {
    Q_OBJECT

public:
    // After a paste the user's clipboard is put back once the target application has fetched
    // the text, which it does in its own time: back sooner, the old content would be pasted. One
    // that never asks (the keys went to something that does not paste) gets this long before the
    // user's clipboard comes back anyway.
    static constexpr double restoreLimit = 10.0;

    struct Parts {
        SharedNotNull<FocusedElement> focusedElement;
        SharedNotNull<Pasteboard> pasteboard;
        SharedNotNull<KeystrokePoster> keystrokes;
        SharedNotNull<Workspace> workspace;
        SharedNotNull<Clock> clock;
    };

    explicit TextInserter(Parts parts, QObject *parent = nullptr);

    // The record of the successful insertion, or none when neither way worked; the text is then
    // left alone on the clipboard so the user can paste it by hand.
    std::optional<InsertionRecord> insert(const QString &text);

    InsertionHistory &history() { return m_history; }
    const InsertionHistory &history() const { return m_history; }

private:
    bool insertViaAccessibility(const QString &text);
    bool insertViaPaste(const QString &text, const QString &windowClass);
    void restoreOnceTaken(const ClipboardSnapshot &snapshot);

    Parts m_parts;
    InsertionHistory m_history;
};

} // namespace Quillora
