#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class AccountStore;
class Environment;
class InterfaceLanguage;
class QuilloraSession;
class ReadinessStore;
class VocabularySyncService;

namespace Wiring {

class EntryPoints;

using OpenBrowser = std::function<void(const QUrl &, std::function<void(bool opened)>)>;

// The account over `session`: it signs in through the browser (`openBrowser`, the desktop's when
// empty), signing out empties the words of `sync`, and the account's language is the one
// `language` speaks. The sign-in trail reports the window's gate as `readiness` holds it.
std::unique_ptr<AccountStore>
makeAccountStore(QuilloraSession &session, const Environment &environment,
                 VocabularySyncService &sync, InterfaceLanguage &language,
                 const ReadinessStore &readiness, OpenBrowser openBrowser,
                 const QString &deviceName, const std::optional<QString> &fullName);

// What the user is told of the account, and readiness follows its signed-in state.
void followAccount(AccountStore &account, ReadinessStore &readiness, EntryPoints &entries);

// The user is told when the session's tokens could not be written (the disk is full).
void followTokenStorage(QuilloraSession &session, EntryPoints &entries);

} // namespace Wiring
} // namespace Quillora
