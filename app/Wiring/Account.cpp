#include "app/Wiring/Account.h"

#include "Account/AccountStore.h"
#include "Browser.h"
#include "Interface/InterfaceLanguage.h"
#include "Interface/Strings.h"
#include "Onboarding/ReadinessStore.h"
#include "Service/QuilloraSession.h"
#include "Words/VocabularySync.h"
#include "app/Wiring/EntryPoints.h"

namespace Quillora::Wiring {

std::unique_ptr<AccountStore>
makeAccountStore(QuilloraSession &session, const Environment &environment,
                 VocabularySyncService &sync, InterfaceLanguage &language,
                 const ReadinessStore &readiness, OpenBrowser openBrowser,
                 const QString &deviceName, const std::optional<QString> &fullName)
{
    AccountStore::Hooks hooks;
    // The window follows the signed-in state itself; the trail says where the gate stands.
    hooks.accountGateReport = [readiness = &readiness]() -> QString {
        const auto word
            = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        return QStringLiteral("hasAccount=") + word(readiness->hasAccount())
            + QStringLiteral(" step=") + onboardingStepName(readiness->step())
            + QStringLiteral(" completed=") + word(readiness->progress().hasCompletedOnboarding);
    };
    hooks.openBrowser = std::move(openBrowser);
    // The browser's answer goes to the account, and is dropped when the account is gone; the
    // account is made below, and only it calls the hook.
    auto account = std::make_shared<QObject *>(nullptr);
    if (!hooks.openBrowser)
        hooks.openBrowser = [account](const QUrl &url, std::function<void(bool)> answer) {
            Browser::open(url, {}, *account, std::move(answer));
        };
    // Sign-out empties the words and forgets the last-synced vocabulary; a reply of the leaving
    // account still on its way is dropped, and rows that could not be cleared hold every later
    // sync back (the sync service says so in the log).
    hooks.forgetLocalData = [sync = &sync] { sync->resetForSignOut(); };
    hooks.syncVocabularyNow = [sync = &sync] { sync->syncNow(); };
    hooks.useLocale
        = [language = &language](InterfaceLocale locale) { language->setLocale(locale); };
    auto store = std::make_unique<AccountStore>(session, environment, deviceName, fullName,
                                                std::move(hooks));
    *account = store.get();
    return store;
}

void followAccount(AccountStore &account, ReadinessStore &readiness, EntryPoints &entries)
{
    AccountStore *store = &account;
    // A sign-in that cannot go on says why, whatever started it (the browser would not open,
    // the service turned the code down).
    QObject::connect(store, &AccountStore::problemChanged, store, [&entries, store] {
        if (const std::optional<QString> &problem = store->problem())
            entries.presentNotice(*problem);
    });
    QObject::connect(store, &AccountStore::signInCompleted, store, [&entries, store] {
        if (store->isSignedIn())
            entries.presentNotice(EntryPoints::signedInNotice.toString());
    });
    QObject::connect(store, &AccountStore::sessionEnded, store,
                     [&entries] { entries.presentNotice(EntryPoints::signInNotice.toString()); });
    // Signing in or out changes what dictation can use (the polish engine needs the account).
    QObject::connect(store, &AccountStore::isSignedInChanged, store,
                     [readiness = &readiness] { readiness->refreshAll(); });
}

void followTokenStorage(QuilloraSession &session, EntryPoints &entries)
{
    QObject::connect(&session, &QuilloraSession::tokensUnsaved, &session, [&entries] {
        entries.presentNotice(Strings::get(Strings::Key::noticeSignInUnsaved));
    });
}

} // namespace Quillora::Wiring
