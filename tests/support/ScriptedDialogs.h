#pragma once

#include "Service/QuilloraTokenStore.h"
#include "app/Shell/WindowDialogs.h"

#include <functional>

namespace Quillora::Tests {

// The window's dialogs as a test scripts them: each answer a test sets replaces that question's
// dialog, and one left unset is the desktop's own (for the tests that press its buttons).
class ScriptedDialogs final : public WindowDialogs {
public:
    std::function<void()> onBeep;
    std::function<CloseAnswer(const RoomView::CloseTrouble &, bool quitting)> onAskToClose;
    std::function<void()> onEndCloseQuestion;
    std::function<bool(QWidget *parent)> onConfirmReset;
    std::function<bool(QWidget *parent, const QString &question, const QString &warning)>
        onConfirmErase;
    std::function<std::optional<QString>(const QString &startIn, QWidget *parent)> onPickFolder;
    std::function<int(const Alert &alert, QWidget *parent)> onAsk;

    void beep() override { onBeep ? onBeep() : desktop.beep(); }
    CloseAnswer askToClose(const RoomView::CloseTrouble &trouble, bool quitting,
                           QWidget *window) override
    {
        return onAskToClose ? onAskToClose(trouble, quitting)
                            : desktop.askToClose(trouble, quitting, window);
    }
    void endCloseQuestion() override
    {
        onEndCloseQuestion ? onEndCloseQuestion() : desktop.endCloseQuestion();
    }
    bool confirmResetOnboarding(QWidget *parent) override
    {
        return onConfirmReset ? onConfirmReset(parent) : desktop.confirmResetOnboarding(parent);
    }
    bool confirmErase(QWidget *parent, const QString &question, const QString &warning) override
    {
        return onConfirmErase ? onConfirmErase(parent, question, warning)
                              : desktop.confirmErase(parent, question, warning);
    }
    std::optional<QString> pickFolder(const QString &startIn, QWidget *parent) override
    {
        return onPickFolder ? onPickFolder(startIn, parent) : desktop.pickFolder(startIn, parent);
    }
    int ask(const Alert &alert, QWidget *parent) override
    {
        return onAsk ? onAsk(alert, parent) : desktop.ask(alert, parent);
    }

private:
    DesktopDialogs desktop;
};

// A token store that holds a session exactly while `signedIn` is true, for a window whose test
// signs in and out by a flag.
class FlagTokenStore final : public QuilloraTokenStore {
public:
    explicit FlagTokenStore(const bool &signedIn)
        : m_signedIn(signedIn)
    {
    }
    std::optional<QuilloraTokens> load() override
    {
        if (!m_signedIn)
            return std::nullopt;
        return QuilloraTokens { QStringLiteral("access"), QStringLiteral("refresh"), {} };
    }
    void save(const QuilloraTokens &) override { }
    void clear() override { }

private:
    const bool &m_signedIn;
};

} // namespace Quillora::Tests
