#pragma once

#include "Base/Coroutines.h"
#include "History/HistoryService.h"
#include "Language/SpokenLanguage.h"
#include "Style/StyleCategory.h"
#include "Style/StyleResolver.h"
#include "Style/StyleSettings.h"
#include "Style/StyleSettingsStore.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Quillora {

// One application as a tab of the style room lists it.
struct StyleApp {
    QString bundleID;
    QString name;
    int dictations = 0;
    StyleReason reason;
    bool operator==(const StyleApp &other) const = default;
};

// The room's sample utterance and the language it is in.
struct StyleSpecimen {
    QString text;
    std::optional<SpokenLanguage> language;
    bool operator==(const StyleSpecimen &other) const = default;
};

// An application found installed on this computer.
struct InstalledApp {
    QString name;
    // What the application declares about itself, when it declares a category.
    std::optional<QString> categoryType;
};

// The applications installed on this computer, as the style room asks after them.
class InstalledAppFinder {
public:
    virtual ~InstalledAppFinder() = default;
    // The application with this bundle identifier; none when it is not installed.
    virtual std::optional<InstalledApp> find(const QString &bundleID) const = 0;
};

// The installed applications as a fixed table; an empty one knows of none.
class InstalledAppTable final : public InstalledAppFinder {
public:
    InstalledAppTable() = default;
    explicit InstalledAppTable(QHash<QString, InstalledApp> apps)
        : apps(std::move(apps))
    {
    }
    std::optional<InstalledApp> find(const QString &bundleID) const override
    {
        const auto found = apps.constFind(bundleID);
        return found == apps.constEnd() ? std::nullopt : std::optional<InstalledApp>(*found);
    }

    QHash<QString, InstalledApp> apps;
};

// The owner of the writing-style settings while the style room is in use, and the source of the
// applications it shows: those of the newest history rows plus the installed shipped ones. Saves
// "style.json" after every change. Main thread only.
class StyleModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool historyIsUnreadable READ historyIsUnreadable NOTIFY surveyChanged)
    Q_PROPERTY(bool isSurveying READ isSurveying NOTIFY surveyChanged)
    Q_PROPERTY(int localeToken READ localeToken NOTIFY localeTokenChanged)

public:
    static constexpr int surveyedRows = 500;

    struct Dependencies {
        StyleSettingsStore store;
        // The history, or null when there is none.
        HistoryService *history = nullptr;
        // Finds an installed application by bundle identifier; it outlives the model.
        const InstalledAppFinder &installed;
        // The spoken languages the user ticked, in the user's order.
        std::function<QList<SpokenLanguage>()> candidates;
        // The interface language's code ("en", "de", …).
        QString interfaceLanguageCode = QStringLiteral("en");
        QString ownBundleID = QStringLiteral("dev.brackwater.quillora");
    };

    explicit StyleModel(Dependencies dependencies, QObject *parent = nullptr);

    const StyleSettings &settings() const { return m_settings; }
    const std::optional<QString> &writeError() const { return m_writeError; }
    bool historyIsUnreadable() const { return m_historyIsUnreadable; }
    bool isSurveying() const { return m_isSurveying; }
    const std::optional<QString> &newestBundleID() const { return m_newestBundleID; }
    int localeToken() const { return m_localeToken; }

    void setRegister(StyleRegister value, StyleCategory category);
    void place(const QString &bundleID, StyleCategory category);
    void clearPlacement(const QString &bundleID);

    // Surveys the history and the installed shipped applications again; the survey changes when
    // the history's rows have been read.
    void refresh();
    // Whether every survey asked for has been read.
    bool isIdle() const { return m_pending == 0; }
    // The applications of a tab: unknown ones first, then by dictations, then by name.
    QList<StyleApp> apps(StyleCategory category) const;

    // A change of interface language rebuilds the specimen.
    void setInterfaceLanguageCode(const QString &code);
    SpokenLanguage interfaceLanguage() const;
    StyleSpecimen specimen(StyleCategory category) const;

Q_SIGNALS:
    void settingsChanged();
    void writeErrorChanged();
    void surveyChanged();
    void localeTokenChanged();

private:
    struct SurveyedApp {
        QString bundleID;
        QString name;
        int dictations = 0;
        std::optional<QString> categoryType;
    };
    void save();
    QCoro::Task<> surveyTask(quint64 generation);
    void survey(const QList<Dictation> &rows, bool unreadable);

    Dependencies m_dependencies;
    StyleSettings m_settings;
    std::optional<QString> m_writeError;
    bool m_historyIsUnreadable = false;
    bool m_isSurveying = true;
    std::optional<QString> m_newestBundleID;
    QList<SurveyedApp> m_surveyed;
    int m_localeToken = 0;
    int m_pending = 0;
    quint64 m_surveyGeneration = 0;
    Lifetime m_lifetime;
};

} // namespace Quillora
