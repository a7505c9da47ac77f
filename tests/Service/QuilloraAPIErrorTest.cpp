#include "Service/QuilloraAPIError.h"

#include <gtest/gtest.h>

using namespace Quillora;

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
    EXPECT_FALSE(a
                 == QuilloraAPIError(QStringLiteral("quota"), QStringLiteral("Over."), 429,
                                     QStringLiteral("r2")));
    EXPECT_FALSE(a
                 == QuilloraAPIError(QStringLiteral("quota"), QStringLiteral("Over."), std::nullopt,
                                     QStringLiteral("r1")));
}

TEST(QuilloraAPIError, ClientMadeCodes)
{
    const auto http = QuilloraAPIError::httpStatus(502);
    EXPECT_EQ(http.code(), u"http_502");
    EXPECT_EQ(http.message(), u"Quillora answered 502.");
    EXPECT_EQ(http.statusCode(), 502);
    EXPECT_EQ(QuilloraAPIError::unauthenticated().message(), u"Not signed in.");
    EXPECT_EQ(QuilloraAPIError::unauthenticated().statusCode(), std::nullopt);
    EXPECT_EQ(QuilloraAPIError::badAPIURL().code(), u"bad_request");
}
