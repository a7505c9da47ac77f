/*
 * Exercises a token store backed by one file, with an older secret store behind it as the
 * fallback. Each test gets an empty temporary folder, a fake legacy store and a FileTokenStore
 * joined to both, then plants content in the file, the legacy item or neither. Loading tries the
 * file first; when that gives no usable tokens, it takes the legacy item and writes it to the
 * file. The tests read back the raw bytes, the permission bits and the fake's counters, so they
 * check what is on disk as well as what load returns.
 */
#include "Base/Dates.h"
#include "Base/Json.h"
#include "Service/FileTokenStore.h"
#include "fake/FakeLegacySecretStore.h"
#include "LegacySecretStore.h"
#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quillora;

namespace {

const QString service = QStringLiteral("app.quillora.session");
const QString account = QStringLiteral("default");

class FileTokenStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::make_unique<QTemporaryDir>();
        legacy = std::make_shared<FakeLegacySecretStore>();
        store = std::make_unique<FileTokenStore>(folder->path(), legacySessionItem(legacy));
    }
    QString filePath() const { return store->filePath(); }

    // The access text goes into the JSON unescaped, so pass plain text without quotes or
    // backslashes. The expiry is a plain number, 30 seconds on the reference scale that
    // Dates::fromReferenceSeconds reads.
    static QByteArray stored(const QString &access)
    {
        return "{\"accessToken\":\"" + access.toUtf8()
            + "\",\"refreshToken\":\"r\",\"accessTokenExpiresAt\":30}";
    }
    // Gives the permission bits alone: the mask drops the file type, so a regular file with mode
    // 0100600 gives 0600. A missing file gives -1, which no real mode can equal.
    int fileMode() const
    {
        struct stat info;
        if (::stat(QFile::encodeName(filePath()).constData(), &info) != 0)
            return -1;
        return int(info.st_mode & 0777);
    }

    std::unique_ptr<QTemporaryDir> folder;
    // Shared with the store's legacy item, so a test can add or look up items after the store has
    // been built.
    std::shared_ptr<FakeLegacySecretStore> legacy;
    std::unique_ptr<FileTokenStore> store;
};

TEST_F(FileTokenStoreTest, NothingAnywhereLoadsNothingAndWritesNothing)
{
    EXPECT_FALSE(store->load());
    EXPECT_FALSE(QFileInfo::exists(filePath()));
}

TEST_F(FileTokenStoreTest, LegacyItemIsCopiedIntoAPrivateFileAndKept)
{
    legacy->setItem(service, account, stored(QStringLiteral("legacy")));
    const auto tokens = store->load();
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->accessToken, u"legacy");
    EXPECT_EQ(tokens->accessTokenExpiresAt, Dates::fromReferenceSeconds(30));
    EXPECT_EQ(fileMode(), 0600);
    // The import is a copy: the legacy item has to survive it.
    EXPECT_TRUE(legacy->hasItem(service, account));
    EXPECT_EQ(FileTokenStore(folder->path(), legacySessionItem(legacy)).load(), tokens);
}

TEST_F(FileTokenStoreTest, ReadableFileWinsWithoutAskingTheLegacyStore)
{
    legacy->setItem(service, account, stored(QStringLiteral("legacy")));
    Tests::writeFile(filePath(), stored(QStringLiteral("file")));
    const auto tokens = store->load();
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->accessToken, u"file");
    // A count of zero shows that the file was enough, and not merely that its tokens won over the
    // legacy ones.
    EXPECT_EQ(legacy->readCount(), 0);
}

TEST_F(FileTokenStoreTest, UnusableFileCountsAsMissing)
{
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        { "no refresh token", "{\"accessToken\":\"a\",\"accessTokenExpiresAt\":30}" },
        { "expiry as text",
          "{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"accessTokenExpiresAt\":\"30\"}" },
        { "not JSON", "session" },
        // Beyond every representable date: a damaged field, never a date saved back as 1970.
        { "expiry beyond the date range",
          "{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"accessTokenExpiresAt\":1e300}" },
        { "expiry just beyond the date range",
          "{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"accessTokenExpiresAt\":-2e14}" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row needs a new folder and an empty legacy store. Without this call the legacy item
        // set by the row before would still be there, and the first load below would find tokens.
        SetUp();
        Tests::writeFile(filePath(), row.content);
        // With no legacy item to fall back on, a damaged file gives no tokens and no exception.
        EXPECT_FALSE(store->load());
        EXPECT_EQ(Tests::readFile(filePath()), row.content); // left in place
        legacy->setItem(service, account, stored(QStringLiteral("legacy")));
        const auto tokens = store->load();
        ASSERT_TRUE(tokens);
        EXPECT_EQ(tokens->accessToken, u"legacy");
        // Once the legacy item has been loaded, the damaged content is replaced by tokens that
        // decode to the same value.
        EXPECT_EQ(QuilloraTokens::fromStoredJson(Tests::readFile(filePath())), tokens);
    }
}

TEST_F(FileTokenStoreTest, ExtraKeysAreIgnored)
{
    // The half second also has to survive: 30.5 must not be cut to 30.
    Tests::writeFile(
        filePath(),
        "{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"accessTokenExpiresAt\":30.5,\"x\":[1]}");
    const auto tokens = store->load();
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->accessTokenExpiresAt, Dates::fromReferenceSeconds(30.5));
}

TEST_F(FileTokenStoreTest, SaveWritesReferenceSecondsWithOwnerOnlyMode)
{
    store->save({ QStringLiteral("a"), QStringLiteral("r"), Dates::fromReferenceSeconds(30) });
    const QJsonObject object = Json::parseObject(Tests::readFile(filePath()));
    EXPECT_EQ(object.value(u"accessTokenExpiresAt").toDouble(), 30.0);
    EXPECT_EQ(object.value(u"refreshToken").toString(), u"r");
    EXPECT_EQ(fileMode(), 0600);
}

TEST_F(FileTokenStoreTest, ClearRemovesFileAndLegacyItem)
{
    store->clear(); // nothing there: no effect, no error
    // Both places are filled before clearing. If the legacy item stayed behind, the load at the
    // end would bring the old session back.
    legacy->setItem(service, account, stored(QStringLiteral("legacy")));
    store->save({ QStringLiteral("a"), QStringLiteral("r"), Dates::fromReferenceSeconds(30) });
    store->clear();
    EXPECT_FALSE(QFileInfo::exists(filePath()));
    EXPECT_FALSE(legacy->hasItem(service, account));
    EXPECT_FALSE(store->load());
}

} // namespace
