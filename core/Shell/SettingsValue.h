#pragma once

#include "Audio/CueSound.h"
#include "History/RetentionPolicy.h"
#include "Interface/ThemeStore.h"
#include "Shell/SettingsPage.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The value at the right of a settings index row; a fault marks the row as needing attention.
struct SettingsValue {
    QString text;
    bool isFault = false;
    friend bool operator==(const SettingsValue &, const SettingsValue &) = default;
};

// Each page's index value as a pure function of what its page edits. The page registry reads the
// models and calls these, so every text is tested without a window.
namespace SettingsValues {

// The push-to-talk key's text followed by " hold"; "No key", a fault, without a key.
SettingsValue keys(const std::optional<QString> &pushToTalkGlyph);

// The pinned spoken language, where one is pinned.
struct PinnedLanguage {
    QString tag;
    // The language's name in the current locale; none when the locale has none for it.
    std::optional<QString> name;
};
// "Auto" when the language follows the front application, else the pinned language's name, or
// its tag when it has no name.
SettingsValue language(const std::optional<PinnedLanguage> &pinned);

// "Faint cue", "Soft cue" or "Normal cue" when cues play, else "No cue"; ", no pill" after it
// when the pill is hidden.
SettingsValue sound(bool playsCues, CueLoudness loudness, bool showsPill);

SettingsValue voiceCommands(bool enabled);

// The last component of the notes folder: the stored path, or "Documents/Quillora Notes" in the
// home folder when none is stored.
SettingsValue notes(const std::optional<QString> &storedPath);

// "Off" when dictations are not recorded, else how long they are kept.
SettingsValue history(bool capturesEveryDictation, RetentionPolicy retention);

// Whether speech and whether text leave this computer.
SettingsValue privacy(bool speechLeaves, bool textLeaves);

// "All granted"; "1 needs you" or "<n> need you", a fault, while requirements need the user.
SettingsValue permissions(int problemCount);

SettingsValue connectors();
// The appearance choice: "System", "Light" or "Dark".
SettingsValue about(AppTheme theme);
SettingsValue account();
SettingsValue dataAndPrivacy();

// What the index row shows for `page` given the page's own value: the permissions row is a
// fault while readiness has any urgent problem, whatever its text says.
std::optional<SettingsValue> forIndex(SettingsPage page, std::optional<SettingsValue> value,
                                      bool readinessHasUrgentProblem);

} // namespace SettingsValues

} // namespace Quillora
