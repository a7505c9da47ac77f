/*
 * Puts the window's questions on screen as modal Qt boxes and turns the button pressed into the
 * caller's answer. A question builds its box on the stack, blocks in exec(), then compares
 * clickedButton() with the pointers kept from addButton(). The close question alone shares state:
 * it publishes its "anyway" button while its nested event loop runs, so that endCloseQuestion(),
 * called from something that loop dispatches, can press it.
 */
#include "app/Shell/WindowDialogs.h"

#include "Interface/Strings.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace Quillora {

void DesktopDialogs::beep()
{
    QApplication::beep();
}

WindowDialogs::CloseAnswer DesktopDialogs::askToClose(const RoomView::CloseTrouble &trouble,
                                                      bool quitting, QWidget *window)
{
    // The window's title is the application's: the question itself names the note, and a
    // title that long is cut in the narrow box's title bar.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillora"), trouble.message,
                    QMessageBox::NoButton, window);
    box.setInformativeText(trouble.detail);
    // Some trouble has nothing to try again (the user answers it in the room).
    QPushButton *retry = trouble.retry
        ? box.addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole)
        : nullptr;
    QPushButton *anyway
        = box.addButton(quitting ? QStringLiteral("Quit Anyway") : QStringLiteral("Close Anyway"),
                        QMessageBox::DestructiveRole);
    // The interface's own word, in its language: Qt's standard button speaks only English here.
    QPushButton *cancel
        = box.addButton(Strings::get(Strings::Key::cancel), QMessageBox::RejectRole);
    // Return picks Try Again when there is one, else Cancel; the destructive button is not made
    // the default.
    box.setDefaultButton(retry ? retry : cancel);
    box.setEscapeButton(cancel);
    // The box and its buttons live in this stack frame, so the pointer is set just for the span of
    // exec().
    m_closeAnyway = anyway;
    box.exec();
    m_closeAnyway = nullptr;
    // `retry` is tested first: it is null when nothing can be tried again, and a null
    // clickedButton() would otherwise compare equal to it and be reported as tryAgain.
    if (retry && box.clickedButton() == retry)
        return CloseAnswer::tryAgain;
    if (box.clickedButton() == anyway)
        return CloseAnswer::closeAnyway;
    return CloseAnswer::cancel;
}

void DesktopDialogs::endCloseQuestion()
{
    // The click ends the nested loop as the user's own press would, so the answer comes out of
    // askToClose(), to its caller, and not from here.
    if (m_closeAnyway)
        m_closeAnyway->click();
}

bool DesktopDialogs::confirmResetOnboarding(QWidget *parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(QStringLiteral("Reset onboarding?"));
    box.setInformativeText(QStringLiteral("Quillora runs the first-run flow again. No permissions "
                                          "change, and no notes are deleted, ever."));
    QPushButton *reset = box.addButton(Strings::get(Strings::Key::reset), QMessageBox::AcceptRole);
    QPushButton *cancel
        = box.addButton(Strings::get(Strings::Key::cancel), QMessageBox::RejectRole);
    box.setDefaultButton(reset);
    box.setEscapeButton(cancel);
    // The box sizes itself to its buttons, which left the sentence wrapped on five lines: it
    // reads on two.
    if (auto *sentence = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        // The label is found by the object name Qt gives it. Should that name not match, the box
        // just keeps its own width.
        sentence->setWordWrap(true);
        const int twoLines = sentence->heightForWidth(QWIDGETSIZE_MAX / 2)
            + sentence->fontMetrics().lineSpacing() + 1;
        // Half the one-line width is the least that could hold two lines, but words break
        // unevenly, so the width grows by 8 until the text fits or 520 is reached. A sentence 700
        // wide starts at 350, then tries 358.
        int width = sentence->fontMetrics().horizontalAdvance(sentence->text()) / 2;
        while (width < 520 && sentence->heightForWidth(width) > twoLines)
            width += 8;
        sentence->setMinimumWidth(width);
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == reset;
}

bool DesktopDialogs::confirmErase(QWidget *parent, const QString &question, const QString &warning)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(question);
    box.setInformativeText(warning);
    QPushButton *erase = box.addButton(u"Erase"_s, QMessageBox::AcceptRole);
    QPushButton *cancel
        = box.addButton(Strings::get(Strings::Key::cancel), QMessageBox::RejectRole);
    box.setDefaultButton(erase);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == erase;
}

std::optional<QString> DesktopDialogs::pickFolder(const QString &startIn, QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, u"Use This Folder"_s);
    dialog.setDirectory(startIn);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog without a selection counts as a cancel, which also keeps front() off an
    // empty list.
    if (files.isEmpty())
        return std::nullopt;
    return files.front();
}

int DesktopDialogs::ask(const Alert &alert, QWidget *parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(alert.message);
    box.setInformativeText(alert.informative);
    QList<QPushButton *> buttons;
    for (const QString &text : alert.buttons)
        buttons << box.addButton(text, QMessageBox::ActionRole);
    // front() and back() need at least one button. A single button becomes both the default and
    // the escape.
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.front());
        box.setEscapeButton(buttons.back());
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // The list keeps the order of alert.buttons, so the position is the answer. A null or foreign
    // button is not in the list and gives -1.
    return int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
}

} // namespace Quillora
