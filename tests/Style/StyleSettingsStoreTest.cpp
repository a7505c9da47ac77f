/*
 * Round-trips style settings through a store in a temporary directory and checks what becomes of a
 * file that cannot be parsed. A missing or unparsable file has to load as the defaults.
 */
#include "Style/StyleSettingsStore.h"
#include "support/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(StyleSettingsStore, FirstSaveCreatesTheFolderAndRoundTrips)
{
    QTemporaryDir dir;
    StyleSettingsStore store(dir.filePath(u"a/Quillora"_s));
    EXPECT_EQ(store.load(), StyleSettings::defaults());
    StyleSettings settings;
    settings.place(u"com.apple.mail"_s, StyleCategory::code);
    store.save(settings);
    EXPECT_EQ(StyleSettingsStore(dir.filePath(u"a/Quillora"_s)).load(), settings);
    EXPECT_FALSE(QFile::exists(store.filePath() + u".unreadable"_s));
}

TEST(StyleSettingsStore, AFileThatIsNotJsonIsKeptAsideBeforeTheNextSave)
{
    QTemporaryDir dir;
    StyleSettingsStore store(dir.path());
    {
        // The inner scope closes the file, which flushes the bytes before the store reads them.
        QFile file(store.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    EXPECT_EQ(store.load(), StyleSettings::defaults());
    // The bytes that could not be parsed must survive this save, under the same path plus
    // .unreadable.
    store.save(StyleSettings::defaults());
    EXPECT_EQ(Tests::readFile(store.filePath() + u".unreadable"_s), QByteArray("{ not json"));
    EXPECT_EQ(store.load(), StyleSettings::defaults());
}
