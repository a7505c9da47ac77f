#pragma once

// The bar along the bottom of the note page with the notebook's one notice: a message and one or
// two actions, the fault mark before failures.

#include "Notebook/NotebookModel.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace Quillora {

class FaultMark;
class TextButton;

class NoticeBarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 40;

    struct Actions {
        // Shows the notes folder in the file manager.
        std::function<void()> showFolder;
        // The way to settings or onboarding.
        std::function<void()> setUp;
    };

    NoticeBarView(NotebookModel &model, Actions actions, QWidget *parent = nullptr);

    static QString message(const NoticeKind &kind);
    static bool showsFaultMark(const NoticeKind &kind);
    // The buttons' titles: primary, then secondary (empty when there is none).
    static std::pair<QString, QString> buttonTitles(const NoticeKind &kind);

    // Shows `kind` (none hides the bar); the model's notice is shown on every change of it.
    void showNotice(const std::optional<NoticeKind> &kind);

    QLabel *messageLabel() const { return m_message; }
    // The whole message, before it is cut to the bar's width.
    const QString &text() const { return m_text; }
    TextButton *primaryButton() const { return m_primary; }
    TextButton *secondaryButton() const { return m_secondary; }
    FaultMark *faultMark() const { return m_mark; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void elide();
    void primary();
    void secondary();
    void keepMine();

    NotebookModel &m_model;
    Actions m_actions;
    FaultMark *m_mark;
    QLabel *m_message;
    TextButton *m_primary;
    TextButton *m_secondary;
    QString m_text;
};

} // namespace Quillora
