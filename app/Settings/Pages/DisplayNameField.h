#pragma once

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QTimer;

namespace Quillora {

class AccountStore;
class Fade;
class TextButton;

// The editor of the account's display name: the stored name in a field, "Save" for a real change
// (never a blank one), "Saving…" while it is sent, and "Saved" for two seconds after. What the
// user is typing is never overwritten by a name arriving from the service.
class DisplayNameField final : public QWidget {
    Q_OBJECT
public:
    explicit DisplayNameField(AccountStore &account, QWidget *parent = nullptr);

    static constexpr int savedMilliseconds = 2000;
    // "Saved" fades in and out on the interface's plain ease over this long (times 0.6 under
    // reduce motion).
    static constexpr double savedFadeSeconds = 0.35;

    QLineEdit *field() const { return m_field; }
    TextButton *saveButton() const { return m_save; }
    QLabel *savedLabel() const { return m_saved; }
    Fade *savedFade() const { return m_savedFade; }
    // The trimmed draft is not blank and differs from the stored name.
    bool hasChanges() const;
    bool justSaved() const { return m_justSaved; }
    void save();

private:
    QString storedName() const;
    void seed();
    void sync();
    void retranslate();
    QCoro::Task<> send(QString name);

    AccountStore &m_account;
    QLineEdit *m_field;
    QLabel *m_label;
    TextButton *m_save;
    QLabel *m_saved;
    QLabel *m_note;
    QTimer *m_savedTimer;
    Fade *m_savedFade;
    std::optional<QString> m_seeded;
    bool m_justSaved = false;
};

} // namespace Quillora
