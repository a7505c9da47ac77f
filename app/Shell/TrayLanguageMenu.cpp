/*
 * Builds a submenu of tickable languages from the languages model and writes a choice back to it.
 * A change of the settings and the opening of the menu both lead to refresh(), which sets titles
 * and ticks and has the items made anew only when the pinnable languages differ from those in
 * m_built. While choose() is storing the settings, such a rebuild is queued instead of run.
 */
#include "app/Shell/TrayLanguageMenu.h"

#include "Language/LanguageCopy.h"
#include "Language/LanguagesModel.h"

namespace Quillora {

TrayLanguageMenu::TrayLanguageMenu(LanguagesModel &languages, SpokenLanguage system,
                                   QWidget *parent)
    : QMenu(parent)
    , m_languages(&languages)
    , m_system(std::move(system))
{
    connect(&languages, &LanguagesModel::settingsChanged, this, &TrayLanguageMenu::refresh);
    // What can be pinned depends on the languages the recogniser has; ask again as it opens.
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (m_languages)
            m_languages->refreshAvailability();
        refresh();
    });
    // Not refresh(): with no pinnable language the model's list would equal the empty m_built,
    // nothing would be built, and m_auto would still be null when used.
    rebuild();
}

void TrayLanguageMenu::choose(const LanguageSelection &selection)
{
    if (!m_languages)
        return;
    // Choosing the item already ticked keeps it ticked and writes nothing.
    LanguageSettings next = m_languages->settings();
    next.setSelection(selection);
    m_choosing = true;
    m_languages->setSettings(next);
    m_choosing = false;
    // Needed even if the model announces nothing: a click on a checkable item toggles it, so
    // clicking the ticked one has just unticked it.
    refresh();
}

void TrayLanguageMenu::refresh()
{
    if (!m_languages)
        return;
    if (m_languages->pinnable() != m_built) {
        if (!m_choosing) {
            rebuild();
        } else if (!m_rebuildPending) {
            m_rebuildPending = true;
            // With `this` as context, the queued call is dropped if the menu is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_rebuildPending = false;
                    rebuild();
                },
                Qt::QueuedConnection);
        }
    }
    const LanguageSettings &settings = m_languages->settings();
    setTitle(LanguageCopy::menuTitle(settings.resolved(std::nullopt, m_system)));
    // A copy set to automatic tells what Auto would pick even while a language is pinned; the
    // model's settings stay as they are.
    LanguageSettings inAuto = settings;
    inAuto.setSelection(LanguageSelection::automatic());
    m_auto->setText(LanguageCopy::menuAuto(inAuto.resolved(std::nullopt, m_system)));
    // A ticked item stays ticked until another is chosen.
    m_auto->setChecked(settings.selection().isAuto());
    for (QAction *item : std::as_const(m_languageActions))
        item->setChecked(settings.selection().pinned() == SpokenLanguage(item->data().toString()));
}

void TrayLanguageMenu::rebuild()
{
    if (!m_languages)
        return;
    clear();
    m_languageActions.clear();
    // Stored before the refresh() at the end, which then finds the lists equal and does not
    // rebuild again.
    m_built = m_languages->pinnable();
    m_auto = addAction(QString());
    m_auto->setCheckable(true);
    // triggered, unlike toggled, is not sent by setChecked(), so refresh() can set ticks without
    // making a choice.
    connect(m_auto, &QAction::triggered, this, [this] { choose(LanguageSelection::automatic()); });
    if (!m_built.isEmpty()) {
        addSeparator();
        for (const SpokenLanguage &language : std::as_const(m_built)) {
            QAction *item = addAction(language.displayName());
            item->setCheckable(true);
            item->setData(language.identifier());
            connect(item, &QAction::triggered, this,
                    [this, language] { choose(LanguageSelection::fixed(language)); });
            m_languageActions.append(item);
        }
    }
    addSeparator();
    m_settings = addAction(LanguageCopy::menuMore);
    connect(m_settings, &QAction::triggered, this, &TrayLanguageMenu::settingsRequested);
    refresh();
}

} // namespace Quillora

#include "moc_TrayLanguageMenu.cpp"
