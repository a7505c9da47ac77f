#pragma once

// The sheet that makes or edits a link on the note page: the link's text and target, and a
// commit that stays disabled until the target is an acceptable web or mail link (NoteLink). It is
// drawn as the page's other sheets are: on the page's ground, with the kit's fields and buttons;
// Return commits and Escape cancels.

#include <QtWidgets/QDialog>

class QAbstractButton;
class QLineEdit;
class QLabel;

namespace Quillora {

class TextButton;
class TokenLabel;

class NoteLinkSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 420;
    static constexpr int fieldHeight = 28;

    NoteLinkSheet(bool isEditing, const QString &text, const QString &url,
                  QWidget *parent = nullptr);

    QString text() const;
    QString url() const;
    bool canCommit() const;
    QLineEdit *textField() const { return m_text; }
    QLineEdit *linkField() const { return m_url; }
    QAbstractButton *commitButton() const;
    QAbstractButton *cancelButton() const;
    QLabel *title() const;

Q_SIGNALS:
    // The user committed: the text and the normalised target.
    void committed(const QString &text, const QString &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void update();
    void commit();

    TokenLabel *m_title;
    QLineEdit *m_text;
    QLineEdit *m_url;
    TextButton *m_cancel;
    TextButton *m_commit;
};

} // namespace Quillora
