#include "app/Wiring/Account.h"

#include "Account/AccountStore.h"
#include "app/AppContext.h"
#include "Browser.h"
#include "Interface/InterfaceLanguage.h"
#include "Onboarding/ReadinessStore.h"
#include "Words/VocabularySync.h"

namespace Quillora::Wiring {

std::unique_ptr<AccountStore> makeAccountStore(AppContext &context, OpenBrowser openBrowser,
                                               const QString &deviceName,
                                               const std::optional<QString> &fullName)
{
    AccountStore::Hooks hooks;
    hooks.openBrowser = std::move(openBrowser);
    if (!hooks.openBrowser)
        hooks.openBrowser = [&context](const QUrl &url, std::function<void(bool)> answer) {
            Browser::open(url, {}, &context.account(), std::move(answer));
        };
    // Sign-out empties the words and forgets the last-synced vocabulary; a reply of the leaving
    // account still on its way is dropped, and rows that could not be cleared hold every later
    // sync back (the sync service says so in the log).
    VocabularySyncService *sync = &context.vocabularySync();
    hooks.forgetLocalData = [sync] { sync->resetForSignOut(); };
    hooks.syncVocabularyNow = [sync] { sync->syncNow(); };
    hooks.useLocale = [language = &context.interfaceLanguage()](InterfaceLocale locale) {
        language->setLocale(locale);
    };
    return std::make_unique<AccountStore>(context.session(), context.environment(), deviceName,
                                          fullName, std::move(hooks));
}

void followAccount(AppContext &context)
{
    AccountStore *account = &context.account();
    // A sign-in that cannot go on says why, whatever started it (the browser would not open,
    // the service turned the code down).
    QObject::connect(account, &AccountStore::problemChanged, account, [&context, account] {
        if (const std::optional<QString> &problem = account->problem())
            context.presentNotice(*problem);
    });
    QObject::connect(account, &AccountStore::signInCompleted, account, [&context, account] {
        if (account->isSignedIn())
            context.presentNotice(AppContext::signedInNotice.toString());
    });
    QObject::connect(account, &AccountStore::sessionEnded, account,
                     [&context] { context.presentNotice(AppContext::signInNotice.toString()); });
    // Signing in or out changes what dictation can use (the polish engine needs the account).
    QObject::connect(account, &AccountStore::isSignedInChanged, account,
                     [readiness = &context.readiness()] { readiness->refreshAll(); });
}

} // namespace Quillora::Wiring
