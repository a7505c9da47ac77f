#pragma once

#include "app/Settings/SettingsPageView.h"

#include "Base/Coroutines.h"
#include "SettingsRoom/PrivacyFacts.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace Quillora {

class DesktopActions;
class HistoryService;
class NoticeCard;
class NotesPreferences;
class ReadinessStore;
class RowCard;
class TextButton;
class UsageModel;
class WindowDialogs;

// One thing Quillora keeps on disk, read afresh from the disk when it is built.
struct KeptThing {
    // How it is erased: on another settings page, here after a question, or never by Quillora.
    enum class Erasure { routesTo, here, never };

    QString id;
    QString title;
    QString detail;
    QString path;
    QString state;
    bool exists = false;
    Erasure erasure = Erasure::never;
    // For routesTo: the page and the button's label.
    SettingsPage route = SettingsPage::history;
    QString routeLabel;
    // For here: the question's informative text.
    QString eraseWarning;
};

// "Privacy": what leaves this computer under the providers the dictation uses, what is kept and
// where (the notes folder, the history, the usage counts, the diagnostics log), each with a way
// to find it in the file manager and, where Quillora may, to erase it.
class PrivacySettingsPage final : public SettingsPageView {
    Q_OBJECT
public:
    struct Models {
        // Shows a file in the file manager (selected), or the folder that would hold it.
        DesktopActions &desktop;
        ReadinessStore &readiness;
        NotesPreferences &notes;
        // The usage counts, followed while the page lives.
        UsageModel &usage;
        // The history whose rows the page counts; one that cannot be opened reads "Not open".
        HistoryService &history;
        // Asks before an erase.
        WindowDialogs &dialogs;
        PrivacyFacts facts {};
        QString historyPath {};
        QString diagnosticsPath {};
    };

    explicit PrivacySettingsPage(Models models, QWidget *parent = nullptr);
    ~PrivacySettingsPage() override;

    // The builders, each reading the disk now. The history's count is filled in later (`rows`
    // none while counting or when the history cannot be counted, `counted` says which).
    static KeptThing notes(const NotesPreferences *preferences);
    static KeptThing history(const QString &path, std::optional<qint64> rows, bool counted);
    static KeptThing usage(const UsageModel *usage);
    static KeptThing diagnostics(const QString &path);

    const QList<KeptThing> &kept() const { return m_kept; }
    NoticeCard *notice() const { return m_notice; }
    RowCard *claimCard() const { return m_claims; }
    RowCard *keptCard() const { return m_keptCard; }
    QWidget *polishStrip() const { return m_strip; }
    // Whether the history's count has come back.
    bool historyCounted() const { return m_counted; }

    // The erase question and, on "Erase", the erasure; the row then shows the new truth.
    void erase(const QString &id);
    void showInFileManager(const QString &id);
    // Reads the four things again (the history's count anew, in the background).
    void rebuild();

private:
    void fillKept();
    void countHistory();
    static QCoro::Task<> countRows(PrivacySettingsPage *page, Lifetime::Watch alive,
                                   HistoryService &history, quint64 generation);
    void refreshStrip();

    Models m_models;
    QList<KeptThing> m_kept;
    std::optional<qint64> m_rows;
    bool m_counted = false;
    NoticeCard *m_notice = nullptr;
    RowCard *m_claims = nullptr;
    RowCard *m_keptCard = nullptr;
    QWidget *m_strip = nullptr;
    QLabel *m_stripText = nullptr;
    quint64 m_countGeneration = 0;
    Lifetime m_lifetime;
};

} // namespace Quillora
