#pragma once

// The sheet that makes or edits a link on the note page: the link's text and target, and a
// commit that stays disabled until the target is an acceptable web or mail link (NoteLink).

#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;
class QLabel;

namespace Quillora {

class NoteLinkSheet final : public QDialog {
    Q_OBJECT

public:
    NoteLinkSheet(bool isEditing, const QString &text, const QString &url,
                  QWidget *parent = nullptr);

    QString text() const;
    QString url() const;
    bool canCommit() const;
    QLineEdit *textField() const { return m_text; }
    QLineEdit *linkField() const { return m_url; }
    QPushButton *commitButton() const { return m_commit; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The user committed: the text and the normalised target.
    void committed(const QString &text, const QString &url);

private:
    void update();

    QLabel *m_title;
    QLineEdit *m_text;
    QLineEdit *m_url;
    QPushButton *m_cancel;
    QPushButton *m_commit;
};

} // namespace Quillora
