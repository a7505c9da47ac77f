#pragma once

#include "Base/Coroutines.h"
#include "app/Kit/Rules.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Shell/InstalledApplications.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace Quillora {

class ExcludedAppList;
class HistoryService;
class NotesPreferences;
class TextButton;

// The History page: whether dictations are kept, which applications are never recorded, how
// long entries stay, and emptying the history. The three settings live in the notes settings and
// are saved the moment a control changes; none of them touches the database. Emptying asks first
// with the real count and reports what really happened; the count and the clear run on the
// database's own thread, so the window never waits for them.
class HistorySettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    // Asks the user `message` with `detail`; `answer(true)` only for "Delete everything".
    using Confirm = std::function<void(QWidget *parent, const QString &message,
                                       const QString &detail, std::function<void(bool)> answer)>;

    // `history`: a database that cannot be opened leaves "Delete everything…" doing nothing.
    // `confirm`: none asks with the standard alert (confirmWithAlert). `applications`
    // names the excluded applications and offers the installed ones.
    HistorySettingsPage(NotesPreferences &preferences, HistoryService &history,
                        Confirm confirm = {}, InstalledApplications applications = {},
                        QWidget *parent = nullptr);
    ~HistorySettingsPage() override;

    // The standard alert, window-modal and answered without a nested event loop.
    static void confirmWithAlert(QWidget *parent, const QString &message, const QString &detail,
                                 std::function<void(bool)> answer);
    // The line after a clear that removed `count` rows: "1 entry deleted.", "2 entries deleted.".
    static QString clearedLine(qint64 count);
    static QString nothingLine();
    static QString unreadLine(const QString &reason);
    static QString notClearedLine(const QString &reason);

    QCheckBox *keepSwitch() const { return m_keep; }
    QList<QRadioButton *> retentionChoices() const { return m_retention; }
    QLabel *footerLabel() const { return m_footer; }
    TextButton *clearButton() const { return m_clear; }
    // The line under the button after the latest attempt; hidden before it.
    QLabel *resultLabel() const { return m_result; }
    // The editor of the excluded applications.
    ExcludedAppList *exclusions() const { return m_exclusions; }
    // While "Delete everything…" is reading, asking or clearing.
    bool isClearing() const { return m_clearing; }

Q_SIGNALS:
    // The latest attempt has ended (with or without a line).
    void clearFinished();

private:
    // Counts, then asks.
    QCoro::Task<> clearAll();
    // The user said yes.
    QCoro::Task<> clearConfirmed();
    void refresh();
    void setResult(const QString &line);

    NotesPreferences &m_preferences;
    HistoryService &m_history;
    Confirm m_confirm;
    QCheckBox *m_keep;
    QList<QRadioButton *> m_retention;
    TokenLabel *m_footer;
    TextButton *m_clear;
    TokenLabel *m_result;
    ExcludedAppList *m_exclusions = nullptr;
    bool m_clearing = false;
    Lifetime m_lifetime;
};

} // namespace Quillora
