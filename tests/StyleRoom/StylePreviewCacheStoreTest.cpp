/*
 * Saves a preview cache into a folder that does not exist yet and reads it back through a second
 * store. It then overwrites the file with JSON of the wrong shape, which must load as an empty
 * cache and be kept aside by the next save.
 */
#include "StyleRoom/StylePreviewCacheStore.h"

#include "Base/Dates.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(StylePreviewCacheStore, SavesIntoANewFolderAndKeepsAnUnreadableFileAside)
{
    QTemporaryDir dir;
    const QDateTime now = Dates::fromReferenceSeconds(1000);
    StylePreviewCacheStore store(dir.filePath(u"new/Quillora"_s));
    EXPECT_EQ(store.load(now), StylePreviewCache());
    StylePreviewCache cache;
    cache.store({ u"Hi."_s, std::nullopt, now }, StylePreviewKey(QString(64, u'a')));
    store.save(cache);
    EXPECT_EQ(StylePreviewCacheStore(dir.filePath(u"new/Quillora"_s)).load(now), cache);

    {
        QFile file(store.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Valid JSON, but an array where the cache needs an object.
        file.write("[1, 2]");
    }
    EXPECT_EQ(store.load(now), StylePreviewCache());
    store.save(cache);
    QFile aside(store.filePath() + u".unreadable"_s);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("[1, 2]"));
}
