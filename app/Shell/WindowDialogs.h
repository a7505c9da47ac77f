#pragma once

#include "app/Shell/RoomView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class QAbstractButton;
class QWidget;

namespace Quillora {

// The modal questions the window and its settings pages put to the user, and the window's
// refusal sound. The application always answers them with the desktop's own dialogs
// (DesktopDialogs); a test hands a scripted stand-in instead, so no question ever waits for a
// person.
class WindowDialogs {
public:
    // A modal alert: a message, a line under it, and buttons in order (the first the default,
    // the last the escape).
    struct Alert {
        QString message;
        QString informative;
        QStringList buttons;
    };
    enum class CloseAnswer { tryAgain, closeAnyway, cancel };

    virtual ~WindowDialogs() = default;

    // The sound of a close that is refused without a word.
    virtual void beep() = 0;
    // What to do about a room that holds the window open (a note that could not be saved);
    // `quitting` says whether the whole application is asked to end.
    virtual CloseAnswer askToClose(const RoomView::CloseTrouble &trouble, bool quitting,
                                   QWidget *window)
        = 0;
    // Answers the close question on screen, if any, as "Close Anyway" (or "Quit Anyway") would:
    // the session ends and what the question is about is safe.
    virtual void endCloseQuestion() = 0;
    // Whether onboarding is to start over: Reset first and the default, Cancel the escape.
    virtual bool confirmResetOnboarding(QWidget *parent) = 0;
    // Whether a kept thing is to be erased: true only for "Erase".
    virtual bool confirmErase(QWidget *parent, const QString &question, const QString &warning) = 0;
    // A folder, opening in `startIn`; none when the user cancels.
    virtual std::optional<QString> pickFolder(const QString &startIn, QWidget *parent) = 0;
    // The index of the alert's button pressed; -1 when it was closed otherwise.
    virtual int ask(const Alert &alert, QWidget *parent) = 0;
};

// The desktop's dialogs and beep.
class DesktopDialogs final : public WindowDialogs {
public:
    void beep() override;
    CloseAnswer askToClose(const RoomView::CloseTrouble &trouble, bool quitting,
                           QWidget *window) override;
    void endCloseQuestion() override;
    bool confirmResetOnboarding(QWidget *parent) override;
    bool confirmErase(QWidget *parent, const QString &question, const QString &warning) override;
    std::optional<QString> pickFolder(const QString &startIn, QWidget *parent) override;
    int ask(const Alert &alert, QWidget *parent) override;

private:
    // The close question's "anyway" button while the question is on screen.
    QPointer<QAbstractButton> m_closeAnyway;
};

} // namespace Quillora
