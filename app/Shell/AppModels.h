#pragma once

#include <QtCore/QString>

#include <functional>

namespace Quillora {

class AccountStore;
class CommandPreferences;
class HistoryService;
class LanguagesModel;
class NotesPreferences;
class ReadinessStore;
class StyleModel;
class StylePreviewEngine;
class ThemeStore;
class WordsModel;
class WordsRoute;

// The process-wide models, owned by the composition root and handed to the window controller
// and the registries. Only the registries read it: they give each room and page exactly the
// models its constructor lists, so no view sees this whole set (or the root behind it).
// A model the root does not make yet is none; a page whose value needs it then shows no value.
struct AppModels {
    ReadinessStore *readiness = nullptr;
    NotesPreferences *notesPreferences = nullptr;
    LanguagesModel *languages = nullptr;
    CommandPreferences *commands = nullptr;
    ThemeStore *themes = nullptr;
    WordsModel *words = nullptr;
    WordsRoute *wordsRoute = nullptr;
    HistoryService *history = nullptr;
    AccountStore *account = nullptr;
    StyleModel *style = nullptr;
    StylePreviewEngine *stylePreviews = nullptr;
    // Shows a file in the desktop's file manager; none where there is no way to.
    std::function<void(const QString &path)> revealInFileManager;
};

} // namespace Quillora
