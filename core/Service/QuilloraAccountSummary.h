#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace Quillora {

// The signed-in account as the service describes it in its "v1/me" answer. The account page shows
// it, and its locale sets the interface language at launch.
struct QuilloraAccountSummary {
    struct Organization {
        QString id;
        QString name;
        QString role;
        std::optional<std::int64_t> seats;
        std::optional<bool> active;
        bool operator==(const Organization &) const = default;
    };
    struct Account {
        QString email;
        bool emailVerified = false;
        // The interface language as the service stores it, a code such as "de".
        QString locale;
        std::optional<QString> displayName;
        std::optional<QString> name;
        std::optional<Organization> organization;
        bool operator==(const Account &) const = default;
    };

    Account account;

    bool operator==(const QuilloraAccountSummary &) const = default;

    // The team row of the account page: the organization's name and the user's part in it; none
    // without an organization or for one that is no longer active.
    std::optional<QString> teamLine() const;

    // Reads the "account" member of the body and nothing else. Strict about types: a wrong type
    // anywhere, optional members included, throws Json::DecodeError for the whole body; null
    // counts as absent.
    static QuilloraAccountSummary fromJson(const QByteArray &body);
};

} // namespace Quillora
