/*
 * Keeps the style settings in memory for the interface, together with a survey of the applications
 * found in the dictation history or installed from the shipped lists. An edit changes the
 * settings, signals, and is then written to disk; a failed write leaves the edit in force and is
 * reported through m_writeError. refresh starts a coroutine that reads the history and publishes
 * its survey only if no newer refresh has begun. The survey holds no categories: apps() works them
 * out from the current settings on each call, so moving an application needs no new survey.
 */
#include "StyleRoom/StyleModel.h"

#include "Base/Text.h"

#include <QtCore/QHash>

#include <algorithm>

namespace Quillora {

StyleModel::StyleModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
    // Reads through the member, because the constructor's parameter has already been moved from.
    m_settings = m_dependencies.store.load();
}

void StyleModel::save()
{
    // Stays empty when the write succeeds, so the next good save also clears an earlier error.
    std::optional<QString> error;
    try {
        m_dependencies.store.save(m_settings);
    } catch (const Error &failure) {
        error = failure.description();
    }
    if (error != m_writeError) {
        m_writeError = error;
        Q_EMIT writeErrorChanged();
    }
}

void StyleModel::setRegister(StyleRegister value, StyleCategory category)
{
    // Compares the register in effect, so choosing the default while it already applies neither
    // signals nor writes.
    if (m_settings.registerFor(category) == value)
        return;
    m_settings.setRegister(value, category);
    Q_EMIT settingsChanged();
    save();
}

void StyleModel::place(const QString &bundleID, StyleCategory category)
{
    // StyleSettings::place does not say whether it changed anything, and it ignores `notes`, so a
    // copy is compared to decide on the signal.
    const StyleSettings before = m_settings;
    m_settings.place(bundleID, category);
    if (m_settings != before)
        Q_EMIT settingsChanged();
    // Runs even when nothing changed, so repeating a placement also retries a write that failed
    // before.
    save();
}

void StyleModel::clearPlacement(const QString &bundleID)
{
    const StyleSettings before = m_settings;
    m_settings.clearPlacement(bundleID);
    if (m_settings != before)
        Q_EMIT settingsChanged();
    save();
}

void StyleModel::refresh()
{
    surveyTask(++m_surveyGeneration);
}

QCoro::Task<> StyleModel::surveyTask(quint64 generation)
{
    ++m_pending;
    // The model may be destroyed while the coroutine is suspended. The watch is taken before the
    // first co_await and tested before the members are used again.
    const Lifetime::Watch alive = m_lifetime.watch();
    bool unreadable = false;
    QList<Dictation> rows;
    if (!m_dependencies.history) {
        // An unreadable history does not end the survey: it goes on with no rows, so installed
        // applications from the shipped lists still appear.
        unreadable = true;
    } else {
        QCoro::Task<HistoryStore *> opening = m_dependencies.history->store();
        HistoryStore *store = co_await std::move(opening);
        if (!store) {
            unreadable = true;
        } else {
            try {
                QCoro::Task<HistoryPage> reading = store->recent(surveyedRows);
                const HistoryPage page = co_await std::move(reading);
                rows = page.rows;
            } catch (const Error &) {
                unreadable = true;
            }
        }
    }
    if (!alive)
        co_return;
    // Comes before the generation test, so a survey that is overtaken is still counted out.
    --m_pending;
    // A later refresh has read the history again; its survey is the one to show.
    if (generation == m_surveyGeneration)
        survey(rows, unreadable);
}

void StyleModel::survey(const QList<Dictation> &rows, bool unreadable)
{
    std::optional<QString> newest;
    QList<SurveyedApp> apps;
    QHash<QString, qsizetype> index;
    // The order of the rows matters: the first one with a usable identifier supplies the newest
    // application, and the first non-empty name of each application is the one kept.
    for (const Dictation &row : rows) {
        const QString id = row.appBundleID.value_or(QString());
        if (id.isEmpty() || id == m_dependencies.ownBundleID)
            continue;
        if (!newest)
            newest = id;
        auto it = index.find(id);
        if (it == index.end()) {
            // The index holds positions and not pointers, since appending can move the list's
            // elements. For the same reason the reference below is taken only after the append.
            it = index.insert(id, apps.size());
            apps.append(SurveyedApp { id, {}, 0, std::nullopt });
        }
        SurveyedApp &app = apps[*it];
        app.dictations += 1;
        if (app.name.isEmpty() && !row.appName.isEmpty())
            app.name = row.appName;
    }
    for (SurveyedApp &app : apps) {
        const auto installed = m_dependencies.installed.find(app.bundleID);
        // Rows without any name leave the identifier as the name to show.
        if (app.name.isEmpty())
            app.name = app.bundleID;
        if (installed)
            app.categoryType = installed->categoryType;
    }
    // Adds shipped applications that are installed but have no dictations in the rows read, with a
    // count of 0. Those already found in the history are skipped, so no identifier is listed
    // twice.
    for (StyleCategory category : StyleCategories::allCases) {
        QStringList shipped = bundleIDs(category).values();
        // A QSet has no fixed order; sorting makes the survey come out the same on each run.
        shipped.sort();
        for (const QString &id : std::as_const(shipped)) {
            if (index.contains(id))
                continue;
            if (const auto installed = m_dependencies.installed.find(id)) {
                index.insert(id, apps.size());
                apps.append(SurveyedApp { id, installed->name, 0, installed->categoryType });
            }
        }
    }

    // All the results are in place before the signal, so a slot that reads several of them sees
    // one consistent survey.
    m_surveyed = apps;
    m_newestBundleID = newest;
    m_historyIsUnreadable = unreadable;
    m_isSurveying = false;
    Q_EMIT surveyChanged();
}

QList<StyleApp> StyleModel::apps(StyleCategory category) const
{
    if (category == StyleCategory::notes)
        return {};
    QList<StyleApp> result;
    for (const SurveyedApp &app : m_surveyed) {
        const CategoryPlacement placed
            = StyleResolver::category(app.bundleID, m_settings, app.categoryType);
        if (placed.category == category)
            result.append(StyleApp { app.bundleID, app.name, app.dictations, placed.reason });
    }
    // Unknown applications come first, then the larger number of dictations, then the name. An
    // unknown one with 1 dictation stands above a shipped one with 40. Full ties keep the order of
    // the survey.
    std::stable_sort(result.begin(), result.end(), [](const StyleApp &a, const StyleApp &b) {
        const bool aUnknown = a.reason.kind() == StyleReason::Kind::fallback;
        const bool bUnknown = b.reason.kind() == StyleReason::Kind::fallback;
        if (aUnknown != bUnknown)
            return aUnknown;
        if (a.dictations != b.dictations)
            return a.dictations > b.dictations;
        return Text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    return result;
}

void StyleModel::setInterfaceLanguageCode(const QString &code)
{
    if (code == m_dependencies.interfaceLanguageCode)
        return;
    m_dependencies.interfaceLanguageCode = code;
    // The counter takes a new value at each change of language, even back to an earlier one, so
    // whatever depends on it can tell that texts must be fetched again.
    m_localeToken += 1;
    Q_EMIT localeTokenChanged();
}

SpokenLanguage StyleModel::interfaceLanguage() const
{
    const QString &code = m_dependencies.interfaceLanguageCode;
    // The list of candidates is optional. Without it, or without a match, the language is built
    // from the bare code below.
    if (m_dependencies.candidates) {
        for (const SpokenLanguage &language : m_dependencies.candidates()) {
            if (language.languageCode() == code)
                return language;
        }
    }
    return SpokenLanguage(code);
}

StyleSpecimen StyleModel::specimen(StyleCategory category) const
{
    return StyleSpecimen { previewSentence(category, m_dependencies.interfaceLanguageCode),
                           interfaceLanguage() };
}

} // namespace Quillora

#include "moc_StyleModel.cpp"
