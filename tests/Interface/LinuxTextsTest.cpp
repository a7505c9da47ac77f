// The system's texts say what a Linux desktop has: no text shown to a user names the Mac, macOS,
// Finder, System Settings (or its panes: Input Monitoring, Privacy & Security, ...), the menu bar
// or the ⌘ ⌥ ⌃ key glyphs, in any of the 13 languages.

#include "Interface/InterfaceLocale.h"
#include "Interface/Strings.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

// The words of the other desktop, as whole words where they are words.
const QRegularExpression &macWords()
{
    static const QRegularExpression words(
        u"\\bMacs?\\b|\\bMac(en|u|a|e)?\\b|macOS|\\bFinder(ze|n)?\\b|System Settings|"
        u"System Preferences|menu[ -]bar|Input Monitoring|Privacy & Security|Full Disk Access|"
        u"Screen Recording|[⌘⌥⌃]"_s);
    return words;
}

// The repository this test was built from.
QString repositoryRoot()
{
    return QStringLiteral(QUILLORA_SOURCE_DIR);
}

// The string literals of one C++ source, comments left out: each literal's text (escapes kept as
// written) with its line.
QList<std::pair<int, QString>> literals(const QString &source)
{
    QList<std::pair<int, QString>> found;
    int line = 1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && i + 1 < source.size() && source[i + 1] == u'/') {
            while (i < source.size() && source[i] != u'\n')
                ++i;
            ++line;
        } else if (c == u'/' && i + 1 < source.size() && source[i + 1] == u'*') {
            i += 2;
            while (i + 1 < source.size() && !(source[i] == u'*' && source[i + 1] == u'/')) {
                if (source[i] == u'\n')
                    ++line;
                ++i;
            }
            ++i;
        } else if (c == u'\'') {
            // A character literal, which may be a quote.
            ++i;
            while (i < source.size() && source[i] != u'\'') {
                if (source[i] == u'\\')
                    ++i;
                ++i;
            }
        } else if (c == u'"') {
            // Raw strings (R"(…)") end at their own delimiter.
            const bool raw = i > 0 && source[i - 1] == u'R';
            QString text;
            if (raw) {
                const qsizetype open = source.indexOf(u'(', i);
                const QString delimiter = u')' + source.mid(i + 1, open - i - 1) + u'"';
                const qsizetype end = source.indexOf(delimiter, open);
                text = source.mid(open + 1, end - open - 1);
                line += int(text.count(u'\n'));
                i = end + delimiter.size() - 1;
            } else {
                ++i;
                while (i < source.size() && source[i] != u'"') {
                    if (source[i] == u'\\') {
                        text += source[i];
                        ++i;
                    }
                    text += source[i];
                    ++i;
                }
            }
            found.append({ line, text });
        }
    }
    return found;
}

// A literal that is a name rather than a text: an identifier, a selector, a URL scheme (no
// space, and a dot, colon or dash joining its parts).
bool isName(const QString &literal)
{
    static const QRegularExpression name(u"^[A-Za-z0-9_.:/?=-]+$"_s);
    return name.match(literal).hasMatch() && literal.contains(QRegularExpression(u"[.:-]"_s));
}

} // namespace

TEST(LinuxTexts, NoStringTableNamesTheOtherDesktop)
{
    for (InterfaceLocale locale : InterfaceLocales::allCases()) {
        const QHash<QString, QString> &table = Strings::catalogue(locale);
        ASSERT_FALSE(table.isEmpty());
        for (auto it = table.begin(); it != table.end(); ++it) {
            EXPECT_FALSE(macWords().match(it.value()).hasMatch())
                << InterfaceLocales::rawValue(locale).toStdString() << " " << it.key().toStdString()
                << ": " << it.value().toStdString();
        }
    }
}

TEST(LinuxTexts, NoTextBuiltInCoreOrAppNamesTheOtherDesktop)
{
    const QString root = repositoryRoot();
    int scanned = 0;
    for (const QString &folder : { u"core"_s, u"app"_s }) {
        QDirIterator it(root + u'/' + folder, { u"*.cpp"_s, u"*.h"_s }, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++scanned;
            for (const auto &[line, literal] : literals(QString::fromUtf8(file.readAll()))) {
                if (isName(literal))
                    continue;
                EXPECT_FALSE(macWords().match(literal).hasMatch())
                    << QDir(root).relativeFilePath(path).toStdString() << ":" << line << ": "
                    << literal.toStdString();
            }
        }
    }
    EXPECT_GT(scanned, 200) << "the sources were found at " << root.toStdString();
}

// The scan itself: what counts as a text, what as a name.
TEST(LinuxTexts, TheScanFindsTextsAndLeavesNamesAlone)
{
    const auto found = literals(QStringLiteral(
        "// \"Show in Finder\" in a comment\nauto a = u\"Show in Finder\"_s; char q = '\"';\n"
        "auto b = QStringLiteral(\"com.readdle.smartemail-Mac\");\n/* \"on this Mac\" */\n"
        "auto c = R\"(hold ⌘ \"here\")\";\n"));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0], std::pair(2, u"Show in Finder"_s));
    EXPECT_TRUE(macWords().match(found[0].second).hasMatch());
    EXPECT_TRUE(isName(found[1].second));
    EXPECT_EQ(found[2].first, 5);
    EXPECT_TRUE(macWords().match(found[2].second).hasMatch());
    EXPECT_FALSE(macWords().match(u"Machine learning, a macro, Macedonian"_s).hasMatch());
}
