#pragma once

#include "Shortcuts/SeenKeyRegistry.h"

#include "Base/Environment.h"
#include "Onboarding/OnboardingProgress.h"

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

// Where the shortcut files live and how they are read and written.
namespace ShortcutFiles {
QString directory();
QString path(const QString &fileName);
// nullopt when the file is missing or cannot be read.
std::optional<QByteArray> read(const QString &path);
// Atomic replacement, folder created when missing; failures are logged, never thrown.
bool write(const QByteArray &data, const QString &path);
// Keeps an unusable file beside itself before it is overwritten; never throws. False when the
// file is still in place: the caller must not write over it then.
bool keepAside(const QString &path);
} // namespace ShortcutFiles

} // namespace Quillora
