#pragma once

#include "Shortcuts/SeenKeyRegistry.h"

#include "Base/Environment.h"
#include "Onboarding/OnboardingProgress.h"
#include "Storage/JsonFileStore.h"

namespace Quillora {

struct ShortcutLoadResult {
    BindingSet bindings;
    // One sentence per repair, in the order made.
    QStringList announcements;
    bool needsSave = false;
    // The stored file exists but could not be used (malformed, or written by a newer version):
    // it must be kept aside before anything is written over it.
    bool keepFileAside = false;

    friend bool operator==(const ShortcutLoadResult &, const ShortcutLoadResult &) = default;
};

struct ShortcutOverrides {
    BindingSet bindings;
    std::map<ShortcutAction, QString> pinned;
    // What the pins moved for the run, said on the keys page.
    QStringList announcements;
};

namespace ShortcutStore {
inline const QString filename = QStringLiteral("shortcuts.json");
inline const QString pushToTalkVariable = QStringLiteral("QUILLORA_PTT_KEY");
inline const QString voiceEditVariable = QStringLiteral("QUILLORA_EDIT_KEY");

// `data` is nullopt when the file is missing or unreadable; `legacy` when "onboarding.json" is.
ShortcutLoadResult load(const std::optional<QByteArray> &data,
                        const std::optional<OnboardingProgress> &legacy,
                        const SeenKeyRegistry &seen);
ShortcutLoadResult validate(const BindingSet &set);
ShortcutLoadResult migrate(const OnboardingProgress &legacy, const SeenKeyRegistry &seen);
QByteArray encode(const BindingSet &set);
std::optional<QString> variable(ShortcutAction action);
// Tokens split at "+" and spaces; nullopt when empty or any token is unknown.
std::optional<ShortcutBinding> parse(const QString &text, ShortcutGesture gesture);
ShortcutOverrides applyingOverrides(const BindingSet &set, const Environment &environment);
} // namespace ShortcutStore

// What the shortcut files hold at start: the bindings as loaded and repaired (with whether they
// must be written back), and the key codes seen so far.
struct StoredShortcuts {
    ShortcutLoadResult bindings;
    SeenKeyRegistry seenKeys;
};

// The shortcut files of the per-user data folder: "shortcuts.json" and "seen-keys.json", and the
// read of "onboarding.json" for the two legacy key names. Owned by whoever owns the key path: the
// key path routes keys and reports changes; this writes them. An unusable file is kept aside
// before it is written over; while that fails nothing is written and the values live in memory.
// Failures are logged, never thrown.
class ShortcutFileStore {
public:
    // `folder` is the per-user data folder (a temporary one in tests).
    explicit ShortcutFileStore(QString folder);

    const QString &folder() const { return m_bindings.folder(); }

    // Reads the seen keys first (the migration of legacy names consults them), then the bindings,
    // falling back to "onboarding.json" when there are none.
    StoredShortcuts load();
    // True when written.
    bool saveBindings(const BindingSet &stored);
    bool saveSeenKeys(const SeenKeyRegistry &registry);

private:
    JsonFileStore m_bindings;
    JsonFileStore m_seenKeys;
    JsonFileStore m_legacy;
};

} // namespace Quillora
