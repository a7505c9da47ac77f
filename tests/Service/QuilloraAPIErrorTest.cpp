/*
 * Pins down how a service error is classified, compared and built by the client itself. The tables
 * pair an error's code and optional HTTP status with the expected answers, because callers decide
 * from those answers whether to sign out or try again later. The factory functions are checked for
 * the exact code, message and status they fill in.
 */
#include "Service/QuilloraAPIError.h"

#include <gtest/gtest.h>

using namespace Quillora;

// The code text decides, not the HTTP status. An error built from a bare 401 carries the code
// http_401 and is not an authentication failure, so a plain 401 without the service's own code
// does not count as one.
TEST(QuilloraAPIError, AuthFailureCodes)
{
    const struct {
        const char16_t *code;
        bool authFailure;
    } cases[] = {
        { u"unauthenticated", true }, { u"token_expired", true }, { u"token_reused", true },
        { u"internal", false },       { u"http_401", false },     { u"bad_request", false },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.code).toStdString());
        EXPECT_EQ(
            QuilloraAPIError(QString::fromUtf16(row.code), QStringLiteral("m")).isAuthFailure(),
            row.authFailure);
    }
    EXPECT_FALSE(QuilloraAPIError::httpStatus(401).isAuthFailure());
}

TEST(QuilloraAPIError, EqualityCoversAllFourFields)
{
    const QuilloraAPIError a(QStringLiteral("quota"), QStringLiteral("Over."), 429,
                             QStringLiteral("r1"));
    EXPECT_EQ(a,
              QuilloraAPIError(QStringLiteral("quota"), QStringLiteral("Over."), 429,
                               QStringLiteral("r1")));
    // Only the request id differs here, r2 against r1, and that alone makes the errors unequal.
    EXPECT_FALSE(a
                 == QuilloraAPIError(QStringLiteral("quota"), QStringLiteral("Over."), 429,
                                     QStringLiteral("r2")));
    // A missing status is a value of its own and does not match 429.
    EXPECT_FALSE(a
                 == QuilloraAPIError(QStringLiteral("quota"), QStringLiteral("Over."), std::nullopt,
                                     QStringLiteral("r1")));
}

TEST(QuilloraAPIError, ClientMadeCodes)
{
    const auto http = QuilloraAPIError::httpStatus(502);
    // The status number is worked into both texts: 502 gives the code http_502 and a message that
    // ends in 502.
    EXPECT_EQ(http.code(), u"http_502");
    EXPECT_EQ(http.message(), u"Quillora answered 502.");
    EXPECT_EQ(http.statusCode(), 502);
    EXPECT_EQ(QuilloraAPIError::unauthenticated().message(), u"Not signed in.");
    // This error is made without an HTTP answer, so it has no status, not even 401.
    EXPECT_EQ(QuilloraAPIError::unauthenticated().statusCode(), std::nullopt);
    EXPECT_EQ(QuilloraAPIError::badAPIURL().code(), u"bad_request");
}

// Whether the service failed (the same request may go through later) or answered what was asked.
TEST(QuilloraAPIError, ServerFailuresAndTemporaryRefusals)
{
    // In these rows a server failure is also temporary, but not the reverse: a 429 and
    // provider_unavailable are worth another try although the server did not fail. A given status
    // outweighs the code, so internal with 400 is neither, while internal without a status counts
    // as a server failure.
    const struct {
        const char *name;
        QuilloraAPIError error;
        bool serverFailure;
        bool temporary;
    } cases[] = {
        { "500 with an envelope",
          QuilloraAPIError(QStringLiteral("internal"), QStringLiteral("m"), 500), true, true },
        { "503 with a code of its own",
          QuilloraAPIError(QStringLiteral("unavailable"), QStringLiteral("m"), 503), true, true },
        { "502 without an envelope", QuilloraAPIError::httpStatus(502), true, true },
        { "no HTTP answer", QuilloraAPIError::notHTTPResponse(), true, true },
        { "an error frame without a code",
          QuilloraAPIError(QStringLiteral("internal"), QStringLiteral("m")), true, true },
        { "rate limited",
          QuilloraAPIError(QStringLiteral("rate_limited"), QStringLiteral("m"), 429), false, true },
        { "the model out of reach",
          QuilloraAPIError(QStringLiteral("provider_unavailable"), QStringLiteral("m")), false,
          true },
        { "too long",
          QuilloraAPIError(QStringLiteral("payload_too_large"), QStringLiteral("m"), 413), false,
          false },
        { "internal named by a 400",
          QuilloraAPIError(QStringLiteral("internal"), QStringLiteral("m"), 400), false, false },
        { "signed out", QuilloraAPIError::unauthenticated(), false, false },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.error.isServerFailure(), row.serverFailure);
        EXPECT_EQ(row.error.isTemporary(), row.temporary);
    }
}
