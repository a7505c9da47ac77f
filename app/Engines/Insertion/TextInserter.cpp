#include "app/Engines/Insertion/TextInserter.h"

#include "FocusedElement.h"
#include "KeystrokePoster.h"
#include "Pasteboard.h"
#include "Workspace.h"

#include "Base/Clock.h"
#include "Shortcuts/KeyRef.h"

#include <utility>

namespace Quillora {

namespace {

// The V key, in the layout-independent codes the key poster takes.
constexpr KeyCode vKey = 9;
// The accessibility bus may be busy for a moment; a few tries are cheap next to a paste.
constexpr int accessibilityAttempts = 3;

} // namespace

TextInserter::TextInserter(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

std::optional<InsertionRecord> TextInserter::insert(const QString &text)
{
    std::optional<QString> bundleID;
    QString windowClass;
    if (const auto front = m_parts.workspace->frontApplication()) {
        bundleID = front->bundleID;
        windowClass = front->windowClass;
    }

    std::optional<InsertionMethod> method;
    if (insertViaAccessibility(text))
        method = InsertionMethod::accessibility;
    else if (insertViaPaste(text, windowClass))
        method = InsertionMethod::paste;

    if (!method) {
        // Neither way took: the words must not be lost, so they wait on the clipboard.
        m_parts.pasteboard->writeText(text);
        return std::nullopt;
    }
    InsertionRecord record { text, bundleID, *method, m_parts.clock->now() };
    m_history.record(record);
    return record;
}

bool TextInserter::insertViaAccessibility(const QString &text)
{
    FocusedElement *element = m_parts.focusedElement.get();
    if (!element->availability().available)
        return false;
    return withRetries(accessibilityAttempts, [&] { return element->insertAtCaret(text); })
        == ActionResult::ok;
}

bool TextInserter::insertViaPaste(const QString &text, const QString &windowClass)
{
    Pasteboard *pasteboard = m_parts.pasteboard.get();
    KeystrokePoster *poster = m_parts.keystrokes.get();
    // The clipboard is not touched when no key could be posted anyway.
    if (!pasteboard->availability().available || !poster->availability().available)
        return false;

    ClipboardSnapshot snapshot { pasteboard->items(), 0 };
    if (pasteboard->writeText(text) != ActionResult::ok)
        return false;
    snapshot.changeCountAfterWriting = pasteboard->changeCount();

    std::vector<KeyCode> modifiers { Keycode::leftControl };
    if (PasteChord::forWindowClass(windowClass).withShift)
        modifiers.push_back(Keycode::leftShift);
    if (withRetries(2, [&] { return poster->post(vKey, modifiers); }) != ActionResult::ok)
        return false;

    restoreOnceTaken(snapshot);
    return true;
}

void TextInserter::restoreOnceTaken(const ClipboardSnapshot &snapshot)
{
    // The user's clipboard goes back once the target has taken the text (or at the limit),
    // unless somebody wrote the clipboard meanwhile (their content wins) or it held nothing (the
    // text stays). Whichever comes first puts it back; the other then does nothing.
    struct Pending {
        QMetaObject::Connection taken;
        ClockTimer limit;
        bool done = false;
    };
    const auto pending = std::make_shared<Pending>();
    const std::weak_ptr<Pasteboard> weakBoard = m_parts.pasteboard.pointer();
    const auto putBack = [weakBoard, snapshot, pending] {
        if (std::exchange(pending->done, true))
            return;
        QObject::disconnect(pending->taken);
        pending->limit.cancel();
        const auto board = weakBoard.lock();
        if (board && snapshot.shouldRestore(board->changeCount()))
            board->writeItems(snapshot.items);
    };
    pending->taken = connect(m_parts.pasteboard.get(), &Pasteboard::taken, this,
                             [putBack, written = snapshot.changeCountAfterWriting](qint64 count) {
                                 if (count == written)
                                     putBack();
                             });
    pending->limit = m_parts.clock->schedule(restoreLimit, this, putBack);
}

} // namespace Quillora

#include "moc_TextInserter.cpp"
