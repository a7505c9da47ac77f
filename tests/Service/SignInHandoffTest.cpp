#include "Service/SignInHandoff.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>

using namespace Quillora;

namespace {

QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

class SignInHandoffTest : public testing::Test {
protected:
    QTemporaryDir folder;
    QString path = SignInHandoff::defaultFilePath(folder.path() + QStringLiteral("/Quillora"));

    void writeRaw(const QByteArray &bytes)
    {
        QDir().mkpath(folder.path() + QStringLiteral("/Quillora"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

TEST_F(SignInHandoffTest, StashedCallbacksDrainOnceInOrder)
{
    EXPECT_TRUE(path.endsWith(u"/Quillora/pending-callback"));
    EXPECT_TRUE(SignInHandoff::stash(url("quillora://auth?code=1&state=s"), path));
    EXPECT_TRUE(SignInHandoff::stash(url("QUILLORA://elsewhere?code=2"), path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per URL, as the URL writes itself (its scheme in lower case).
    EXPECT_EQ(file.readAll(), "quillora://auth?code=1&state=s\nquillora://elsewhere?code=2\n");
    EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    file.close();

    EXPECT_EQ(SignInHandoff::drain(path),
              (QList<QUrl> { url("quillora://auth?code=1&state=s"),
                             url("QUILLORA://elsewhere?code=2") }));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(SignInHandoff::drain(path).isEmpty());
    EXPECT_EQ(QDir(folder.path() + QStringLiteral("/Quillora")).entryList(QDir::Files).size(), 0);
}

TEST_F(SignInHandoffTest, StashRefusesOtherSchemesAndReportsFailedWrites)
{
    EXPECT_FALSE(SignInHandoff::stash(url("https://quillora.app/account"), path));
    EXPECT_FALSE(QFile::exists(path));

    // A folder where the file should be: nothing can be appended.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(SignInHandoff::stash(url("quillora://auth?code=1"), path));

    // A file that opens but takes no bytes.
    EXPECT_FALSE(SignInHandoff::stash(url("quillora://auth?code=1"), QStringLiteral("/dev/full")));

    // A parent that is a file, so the folder cannot be made.
    QFile blocker(folder.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(SignInHandoff::stash(url("quillora://auth?code=1"),
                                      blocker.fileName() + QStringLiteral("/pending-callback")));
}

TEST_F(SignInHandoffTest, DrainKeepsOnlyCallbackLines)
{
    writeRaw("quillora://auth?code=1\n\n  \nnot a url at all %%\r\nhttps://example.com/x\r"
             "quillora://auth?code=2\u2028\v\f");
    EXPECT_EQ(SignInHandoff::drain(path),
              (QList<QUrl> { url("quillora://auth?code=1"), url("quillora://auth?code=2") }));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SignInHandoffTest, DrainWithoutAFileTouchesNothing)
{
    EXPECT_TRUE(SignInHandoff::drain(path).isEmpty());
    EXPECT_FALSE(QDir(folder.path() + QStringLiteral("/Quillora")).exists());
}

// A stash that comes while a drain is reading must survive for the next drain. The test holds
// the file's lock, as a stash in the middle of its write would, so the drain stops between taking
// the file and reading it; a new callback stashed then must not be deleted with the old file.
TEST_F(SignInHandoffTest, CallbackStashedDuringADrainWaitsForTheNextOne)
{
    ASSERT_TRUE(SignInHandoff::stash(url("quillora://auth?code=early"), path));
    const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    auto draining = std::async(std::launch::async, [this] { return SignInHandoff::drain(path); });
    QDeadlineTimer watchdog(10000);
    while (QFile::exists(path) && !watchdog.hasExpired())
        QThread::msleep(1);
    ASSERT_FALSE(QFile::exists(path)) << "the drain never took the file";

    EXPECT_TRUE(SignInHandoff::stash(url("quillora://auth?code=late"), path));
    ::flock(held, LOCK_UN);
    ::close(held);

    EXPECT_EQ(draining.get(), QList<QUrl> { url("quillora://auth?code=early") });
    EXPECT_EQ(SignInHandoff::drain(path), QList<QUrl> { url("quillora://auth?code=late") });
}
