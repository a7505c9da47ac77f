#pragma once

#include "app/Shell/AppOwners.h"

#include "Base/Environment.h"
#include "Base/NotNull.h"
#include "Language/LanguagesModel.h"
#include "StyleRoom/StyleModel.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Quillora {

class Clock;
class InterfaceLanguage;
class PreferenceStore;
class ReadinessProbe;

struct AppOwners::Recipe {
    QString dataFolder;
    // Where the standard notes folder is.
    QString homeFolder;
    SharedNotNull<Clock> clock;
    Environment environment;
    // The small preferences the appearance choice is kept in.
    PreferenceStore &preferences;
    // The spoken languages the back end hears; its folder and clock are the recipe's.
    LanguagesModelEnvironment languages;
    // Says what dictation needs and whether it has it.
    SharedNotNull<ReadinessProbe> probe;
    // The installed program is whole.
    bool installIsSane = true;
    // Finds an installed application by its desktop id, for the styles; it outlives the owners.
    const InstalledAppFinder &installedApps;
    // The interface language: the styles' sample sentence and its previews speak it, and follow
    // its every change. It outlives the owners.
    InterfaceLanguage &interfaceLanguage;
    // Where the style previews' model server answers, and the folder of their cache.
    QNetworkAccessManager &network;
    QUrl previewsURL;
    QString previewsFolder;
};

} // namespace Quillora
