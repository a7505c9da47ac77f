#pragma once

#include "Language/LanguageSettings.h"
#include "Language/SpokenLanguage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

namespace Quillora {

class LanguagesModel;

// The tray's language submenu: titled by the language dictation starts in when no particular
// application is in front; Auto (naming what it would pick) or one of the languages offered for
// pinning, ticked as chosen; and the way to the settings. A choice goes into the languages
// model, which saves it at once. Follows the model while it lives.
class TrayLanguageMenu final : public QMenu {
    Q_OBJECT
public:
    // `system`: the language this computer is set up in, which Auto falls back on.
    TrayLanguageMenu(LanguagesModel &languages, SpokenLanguage system, QWidget *parent = nullptr);

    QAction *autoAction() const { return m_auto; }
    // The pinnable languages' items, in order.
    QList<QAction *> languageActions() const { return m_languageActions; }
    QAction *settingsAction() const { return m_settings; }

    // Draws the items again from the model.
    void refresh();

Q_SIGNALS:
    // "Languages…": the settings room, on no particular page.
    void settingsRequested();

private:
    void rebuild();
    void choose(const LanguageSelection &selection);

    QPointer<LanguagesModel> m_languages;
    SpokenLanguage m_system;
    QAction *m_auto = nullptr;
    QList<QAction *> m_languageActions;
    QAction *m_settings = nullptr;
    // The languages the items were made for.
    QList<SpokenLanguage> m_built;
    // While an item's own signal runs, its item must not be deleted: a new set of items waits.
    bool m_choosing = false;
    bool m_rebuildPending = false;
};

} // namespace Quillora
