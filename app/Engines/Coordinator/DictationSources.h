#pragma once

#include "Language/SpokenLanguage.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

struct CommandSettings;
class HistoryService;
class NoticeBudgetStore;
struct NotesSettings;
class PracticeBridge;
struct Snippet;
enum class SpeechAssetState;
struct StyleSettings;
class UsageModel;
struct WordList;

// What a dictation reads of the user's settings and whom it tells what it did, as the owners of
// these values hold them now (an edit whose file could not be written included), read at every
// use and never from the files. The application implements it over its owners, a test over its
// fakes: a dictation that needs one more thing needs one more function here, and every
// implementation must answer it. Main thread only.
class DictationSources {
public:
    struct LanguageChoice {
        SpokenLanguage language;
        // The reason's case name, for the diagnostics line.
        QString reason;
    };

    virtual ~DictationSources();

    // The vocabulary words and corrections, deleted rows left out.
    virtual WordList words() const = 0;
    // The snippets, deleted rows left out (disabled ones included).
    virtual QList<Snippet> snippets() const = 0;
    virtual StyleSettings styleSettings() const = 0;
    virtual NotesSettings notesSettings() const = 0;
    virtual const CommandSettings &commandSettings() const = 0;
    // Without an account nothing can be transcribed: begins are refused.
    virtual bool hasAccount() const = 0;
    // A damaged installation cannot be granted the microphone: begins are refused and the
    // onboarding (its blocked step) is wanted instead.
    virtual bool isInstallSane() const = 0;
    // The language a dictation aimed at `bundleID` is spoken in.
    virtual LanguageChoice language(const std::optional<QString> &bundleID) const = 0;
    // Remembers the language a delivered dictation was spoken in, for the application it went
    // to, so the next dictation there starts in it.
    virtual void recordLanguage(const SpokenLanguage &language,
                                const std::optional<QString> &bundleID)
        = 0;
    // Whether the recogniser's model for the language is here (asking for it when it is not): a
    // begin without it is refused. Always installed when another back end hears.
    virtual SpeechAssetState prepareSpeechAsset(const SpokenLanguage &language) = 0;
    // The language to write in, when the user asked for a translation.
    virtual std::optional<SpokenLanguage> outputLanguage() const = 0;
    // Whether spoken series may be laid out as lists (the user's onboarding choice).
    virtual bool formatsStructure() const = 0;

    // Counts every dictation that delivered words.
    virtual UsageModel &usage() = 0;
    virtual HistoryService &history() = 0;
    // How often each kind of notice may still be shown.
    virtual NoticeBudgetStore &noticeBudgets() = 0;
    // What the practice run of onboarding watches: every dictation is reported into it.
    virtual PracticeBridge &practice() = 0;
};

} // namespace Quillora
