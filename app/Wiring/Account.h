#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class AccountStore;
class AppContext;

namespace Wiring {

using OpenBrowser = std::function<void(const QUrl &, std::function<void(bool opened)>)>;

// The account of `context`: it signs in through the browser (`openBrowser`, the desktop's when
// empty), and signing out empties the words.
std::unique_ptr<AccountStore> makeAccountStore(AppContext &context, OpenBrowser openBrowser,
                                               const QString &deviceName,
                                               const std::optional<QString> &fullName);

// What the user is told of the account, and what follows its signed-in state.
void followAccount(AppContext &context);

} // namespace Wiring
} // namespace Quillora
