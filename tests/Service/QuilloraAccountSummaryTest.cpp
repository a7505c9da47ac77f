/*
 * Checks how the account summary is decoded from JSON and how the line about the user's team is
 * worked out from it. Decoding is lenient about members it does not know and strict about the
 * types of those it does. The decoding tests pass raw bodies through one helper; the team line
 * test fills the struct directly, so it depends on no JSON.
 */
#include "Base/Json.h"
#include "Service/QuilloraAccountSummary.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

QuilloraAccountSummary decode(const char *body)
{
    return QuilloraAccountSummary::fromJson(QByteArray(body));
}

} // namespace

TEST(QuilloraAccountSummary, DecodesTheRequiredMembersAndIgnoresUnknownOnes)
{
    const auto bare
        = decode(R"({"account":{"email":"a@b.c","emailVerified":false,"locale":"en"}})");
    EXPECT_EQ(bare.account.email, u"a@b.c");
    EXPECT_FALSE(bare.account.emailVerified);
    EXPECT_EQ(bare.account.locale, u"en");
    // Optional members that are absent stay empty and cause no error, and without an organization
    // there is no team line.
    EXPECT_FALSE(bare.account.displayName);
    EXPECT_FALSE(bare.account.name);
    EXPECT_FALSE(bare.account.organization);
    EXPECT_FALSE(bare.teamLine());

    const auto extra = decode(R"({"plan":"pro","account":{"email":"a@b.c","emailVerified":false,
        "locale":"en","wordCount":12,"displayName":null,"organization":null}})");
    // An explicit null counts as absent, and unknown members at both levels leave no trace, so the
    // two results compare equal.
    EXPECT_EQ(extra, bare);
}

TEST(QuilloraAccountSummary, DecodesAnOrganization)
{
    const auto summary = decode(R"({"account":{"email":"a@b.c","emailVerified":true,"locale":"de",
        "displayName":"Sam","name":"Sam Doe","organization":{"id":"o1","name":"Harbour Team",
        "role":"owner","seats":9007199254740993,"active":true,"extra":[]}}})");
    ASSERT_TRUE(summary.account.organization);
    EXPECT_EQ(summary.account.displayName, u"Sam");
    EXPECT_EQ(summary.account.name, u"Sam Doe");
    // This number is 2^53 + 1, which a double cannot hold. If the seats were read through a double
    // they would come out as 9007199254740992, so the test proves that the integer is read
    // exactly.
    EXPECT_EQ(summary.account.organization->seats, 9007199254740993LL);
    EXPECT_EQ(summary.account.organization->active, true);
}

TEST(QuilloraAccountSummary, RefusesWrongTypesAnywhere)
{
    // Each body breaks one rule: no account wrapper, text for a flag, a missing email, a number
    // for a name, fractional seats, seats as text, 1 for a flag, an organization without a name,
    // and an array at the top. A wrong type in an optional member is refused too, not treated as
    // absent.
    const char *bodies[] = {
        R"({"email":"a@b.c","emailVerified":false,"locale":"en"})",
        R"({"account":{"email":"a@b.c","emailVerified":"yes","locale":"en"}})",
        R"({"account":{"emailVerified":false,"locale":"en"}})",
        R"({"account":{"email":"a@b.c","emailVerified":false,"locale":"en","displayName":3}})",
        R"({"account":{"email":"a@b.c","emailVerified":false,"locale":"en","organization":{"id":"o",
            "name":"T","role":"owner","seats":2.5}}})",
        R"({"account":{"email":"a@b.c","emailVerified":false,"locale":"en","organization":{"id":"o",
            "name":"T","role":"owner","seats":"2"}}})",
        R"({"account":{"email":"a@b.c","emailVerified":false,"locale":"en","organization":{"id":"o",
            "name":"T","role":"owner","active":1}}})",
        R"({"account":{"email":"a@b.c","emailVerified":false,"locale":"en","organization":{"id":"o",
            "role":"owner"}}})",
        R"([])",
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_THROW(decode(body), Json::DecodeError);
    }
}

TEST(QuilloraAccountSummary, TeamLineFollowsRoleAndActiveFlag)
{
    // Roles are matched by exact case, so Owner gets the general wording that member gets. A
    // missing active flag counts as active; only an explicit false removes the line, even for an
    // owner.
    const struct {
        const char *role;
        std::optional<bool> active;
        std::optional<QString> line;
    } cases[] = {
        { "owner", std::nullopt, QStringLiteral("Harbour Team — you own it") },
        { "manager", true, QStringLiteral("Harbour Team — you manage it") },
        { "Owner", std::nullopt, QStringLiteral("Harbour Team — managed by your team") },
        { "member", true, QStringLiteral("Harbour Team — managed by your team") },
        { "owner", false, std::nullopt },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.role);
        QuilloraAccountSummary summary;
        // The values go in by position: id, name, role, seats, active. Changing the order of the
        // struct's fields changes what this fills in.
        summary.account.organization = QuilloraAccountSummary::Organization {
            QStringLiteral("o1"), QStringLiteral("Harbour Team"), QString::fromUtf8(row.role),
            std::nullopt, row.active
        };
        EXPECT_EQ(summary.teamLine(), row.line);
    }
}
