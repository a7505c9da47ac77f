/*
 * Checks the translated string tables against the English one, then lookup, formatting and error
 * texts, the switch of the current language, and the parsing of language codes. Raw table rows are
 * compared directly, while the later tests go through the lookup calls a caller would use. The
 * current language is shared by the whole process, so tests that switch it run in a fixture that
 * sets English before and after. The language-change test also needs an application object to
 * exist, since it listens on that object and reads a property from it.
 */
#include "Interface/InterfaceLanguage.h"
#include "Interface/Strings.h"
#include "Interface/Tables/StringTables.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quillora;

namespace {

QString s(std::u16string_view view)
{
    // The size is passed along because a view need not end in a null character, which the
    // conversion would otherwise search for.
    return QString::fromUtf16(view.data(), qsizetype(view.size()));
}

// Placeholders of a row, sorted, so a translation may move them but never drop or change one.
QStringList placeholders(const QString &text)
{
    // Matches plain and numbered forms: %@, %d, %1$@ and %2$d.
    static const QRegularExpression pattern(QStringLiteral("%(?:\\d+\\$)?[@d]"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    // Sorting makes order irrelevant but keeps repeats: "%2$d of %1$@" and "%1$@: %2$d" both give
    // [%1$@, %2$d], while a row using %@ twice differs from one using it once.
    found.sort();
    return found;
}

// Resets the language on both sides of a test. Without the reset, a test that ends in German or
// French would change what the next one reads, and the results would depend on the order of
// running.
class StringsTest : public ::testing::Test {
protected:
    void SetUp() override { Strings::use(InterfaceLocale::English); }
    void TearDown() override { Strings::use(InterfaceLocale::English); }
};

} // namespace

TEST_F(StringsTest, EveryTableHoldsTheSameKeysWithTheSamePlaceholders)
{
    QHash<QString, QString> english;
    for (const auto &row : Internal::stringRows(InterfaceLocale::English))
        english.insert(s(row.key), s(row.text));
    // Adding or removing an English row means changing this number as well. The hash folds
    // repeated keys into one, so it counts distinct keys; a repeat in the English rows is caught
    // in the loop below, which visits English too.
    ASSERT_EQ(english.size(), 196);
    ASSERT_TRUE(english.contains(Strings::Key::errorGeneric.toString()));

    for (const InterfaceLocale locale : InterfaceLocales::allCases()) {
        SCOPED_TRACE(InterfaceLocales::rawValue(locale).toStdString());
        QSet<QString> keys;
        int untranslated = 0;
        for (const auto &row : Internal::stringRows(locale)) {
            const QString key = s(row.key);
            const QString text = s(row.text);
            // Checked before the insert, because a set silently absorbs a repeated key and the
            // size comparison at the end could not tell.
            EXPECT_FALSE(keys.contains(key)) << "twice: " << key.toStdString();
            keys.insert(key);
            // Stops the test here, since the hash would return an empty string for an unknown key
            // and the comparisons below would then report misleading differences.
            ASSERT_TRUE(english.contains(key)) << "unknown key: " << key.toStdString();
            EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString();
            EXPECT_EQ(placeholders(text), placeholders(english.value(key))) << key.toStdString();
            // No literal percent sign beside the placeholders.
            EXPECT_EQ(text.count(u'%'), placeholders(text).size()) << key.toStdString();
            if (locale != InterfaceLocale::English && text == english.value(key))
                ++untranslated;
        }
        // Each key was already found in the English table, so equal counts of distinct keys mean
        // that no key is missing either.
        EXPECT_EQ(keys.size(), english.size());
        // A word may read the same in a neighbour language ("Notes"), a table may not.
        EXPECT_LE(untranslated, 2);
    }
}

TEST_F(StringsTest, TheSampleRowsReadAsWritten)
{
    const struct {
        InterfaceLocale locale;
        const char16_t *listening;
        const char16_t *pressed;
        const char16_t *generic;
    } rows[] = {
        { InterfaceLocale::English, u"Listening", u"Quillora pressed %@.",
          u"Something went wrong." },
        { InterfaceLocale::German, u"Hört zu", u"Quillora hat %@ gedrückt.",
          u"Etwas ist schiefgelaufen." },
        { InterfaceLocale::French, u"À l’écoute", u"Quillora a appuyé sur %@.",
          u"Une erreur est survenue." },
        { InterfaceLocale::Norwegian, u"Lytter", u"Quillora trykket %@.", u"Noe gikk galt." },
        { InterfaceLocale::Ukrainian, u"Слухає", u"Quillora натиснув %@.", u"Щось пішло не так." },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(InterfaceLocales::rawValue(row.locale).toStdString());
        EXPECT_EQ(Strings::get(Strings::Key::stateListening, row.locale),
                  QString::fromUtf16(row.listening));
        // Plain lookup returns the row as stored, with %@ still in place; only format fills it.
        EXPECT_EQ(Strings::get(Strings::Key::noticeCommandPressed, row.locale),
                  QString::fromUtf16(row.pressed));
        EXPECT_EQ(Strings::get(Strings::Key::errorGeneric, row.locale),
                  QString::fromUtf16(row.generic));
    }
}

TEST_F(StringsTest, LookupFallsBackToTheKeyAndFormatsWithoutGrouping)
{
    // German is made current so that the lookup without a locale argument proves it follows the
    // current language rather than a fixed English.
    Strings::use(InterfaceLocale::German);
    EXPECT_EQ(Strings::get(Strings::Key::cancel), QStringLiteral("Abbrechen"));
    for (const InterfaceLocale locale : InterfaceLocales::allCases())
        EXPECT_EQ(Strings::get(u"no.such.key", locale), QStringLiteral("no.such.key"));
    // The fallback text is the key itself, which has no placeholder, so the argument is dropped
    // instead of being appended.
    EXPECT_EQ(Strings::format(u"no.such.key", { QStringLiteral("x") }),
              QStringLiteral("no.such.key"));

    Strings::use(InterfaceLocale::English);
    EXPECT_EQ(Strings::format(Strings::Key::historyNoMatches, { QStringLiteral("tea") }),
              QStringLiteral("Nothing matches “tea”."));
    EXPECT_EQ(
        Strings::format(Strings::Key::usageFieldCaption, { std::int64_t(12), std::int64_t(3) }),
        QStringLiteral("12 days since you installed it · 3 with words on them"));
    // Four digits are the first case where a thousands separator could appear: 1234 must not turn
    // into "1,234". The 12 above would pass either way.
    EXPECT_EQ(
        Strings::format(Strings::Key::usageFieldCaption, { std::int64_t(1234), std::int64_t(3) }),
        QStringLiteral("1234 days since you installed it · 3 with words on them"));
}

TEST_F(StringsTest, ErrorCodesNeverShowTheKey)
{
    EXPECT_EQ(Strings::forErrorCode(std::nullopt), QStringLiteral("Something went wrong."));
    EXPECT_EQ(Strings::forErrorCode(QString()), QStringLiteral("Something went wrong."));
    EXPECT_EQ(Strings::forErrorCode(QStringLiteral("rate_limited")),
              QStringLiteral("Too many requests. Try again shortly."));
    // Codes match by exact case, so the upper-case spelling counts as unknown and gets the generic
    // text.
    EXPECT_EQ(Strings::forErrorCode(QStringLiteral("RATE_LIMITED")),
              QStringLiteral("Something went wrong."));
    Strings::use(InterfaceLocale::German);
    EXPECT_EQ(Strings::forErrorCode(QString()), QStringLiteral("Etwas ist schiefgelaufen."));
    // An unknown code falls back to the generic text of the current language, not to English and
    // not to the code itself.
    EXPECT_EQ(Strings::forErrorCode(QStringLiteral("teapot")),
              QStringLiteral("Etwas ist schiefgelaufen."));
}

// The language is the application object's: a change reaches it as Qt's language-change event,
// and only a real change does.
TEST_F(StringsTest, UseTellsTheApplicationOnlyOfARealChange)
{
    struct Counter final : QObject {
        int changes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The comparison adds 1 or 0. Returning false lets the event travel on to the
            // application, so counting does not alter what is being observed.
            changes += event->type() == QEvent::LanguageChange;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    // The fixture has already set English, so this call changes nothing and must send no event.
    Strings::use(InterfaceLocale::English);
    EXPECT_EQ(counter.changes, 0);
    Strings::use(InterfaceLocale::French);
    // Read right after the call without running an event loop, so the event has to be delivered
    // before use returns; a posted one would still be waiting and leave the count at 0.
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(Strings::current(), InterfaceLocale::French);
    EXPECT_EQ(QCoreApplication::instance()->property("quilloraInterfaceLocale").toInt(),
              int(InterfaceLocale::French));
    Strings::use(InterfaceLocale::French);
    EXPECT_EQ(counter.changes, 1);
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// The owner announces only a change and dresses the application with what it holds.
TEST_F(StringsTest, TheLanguagesOwnerDressesTheApplication)
{
    InterfaceLanguage language(InterfaceLocale::German);
    // Constructing the owner is enough to switch the application, before any setter is called.
    EXPECT_EQ(Strings::current(), InterfaceLocale::German);
    QSignalSpy spy(&language, &InterfaceLanguage::localeChanged);
    language.setLocale(InterfaceLocale::German);
    EXPECT_EQ(spy.count(), 0);
    language.setLocale(InterfaceLocale::Swedish);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(Strings::current(), InterfaceLocale::Swedish);
    EXPECT_EQ(Strings::get(Strings::Key::cancel),
              Strings::get(Strings::Key::cancel, InterfaceLocale::Swedish));
}

TEST(InterfaceLocale, ReadsLooseCodes)
{
    using L = InterfaceLocale;
    // Spaces and tabs around a code are trimmed, but a newline makes it invalid. Case is ignored,
    // and a hyphen or underscore separates the language from its region: "\tDE_at " is trimmed to
    // "DE_at", cut to "DE" and read as German. A leading separator is skipped, so "-de" still
    // works. Norwegian is known as "nb" only; "no" gives no result.
    const struct {
        std::optional<QString> code;
        std::optional<L> expected;
    } rows[] = {
        { std::nullopt, std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("   "), std::nullopt },
        { QStringLiteral("no"), std::nullopt },
        { QStringLiteral("zh-Hans"), std::nullopt },
        { QStringLiteral("en\n"), std::nullopt },
        { QStringLiteral("nb\n"), std::nullopt },
        { QStringLiteral("EN-us"), L::English },
        { QStringLiteral("pt_BR"), L::Portuguese },
        { QStringLiteral("-de"), L::German },
        { QStringLiteral("_fr"), L::French },
        { QStringLiteral(" sv "), L::Swedish },
        { QStringLiteral("\tDE_at "), L::German },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(InterfaceLocales::fromCode(row.code), row.expected);
    }
    // Unlike fromCode, this accepts the exact raw value alone: no region, no other case, no
    // surrounding space.
    EXPECT_EQ(InterfaceLocales::fromRawValue(QStringLiteral("de")), L::German);
    EXPECT_EQ(InterfaceLocales::fromRawValue(QStringLiteral("de-AT")), std::nullopt);
    EXPECT_EQ(InterfaceLocales::fromRawValue(QStringLiteral("DE")), std::nullopt);
    EXPECT_EQ(InterfaceLocales::fromRawValue(QStringLiteral(" de")), std::nullopt);

    EXPECT_EQ(InterfaceLocales::fromSystem({}), L::English);
    EXPECT_EQ(
        InterfaceLocales::fromSystem({ QStringLiteral("ja-JP"), QStringLiteral("zh-Hans-CN") }),
        L::English);
    // The list is walked in order of preference. The empty entry is skipped and "nb-NO" wins over
    // the later "de-DE"; English is the answer only when no entry matches.
    EXPECT_EQ(InterfaceLocales::fromSystem(
                  { QString(), QStringLiteral("nb-NO"), QStringLiteral("de-DE") }),
              L::Norwegian);
    EXPECT_EQ(InterfaceLocales::fromSystem(
                  { QStringLiteral("ja-JP"), QStringLiteral("fr-FR"), QStringLiteral("de-DE") }),
              L::French);

    QStringList codes;
    for (const L locale : InterfaceLocales::allCases())
        codes.append(InterfaceLocales::rawValue(locale));
    // Pins both the set of languages and their order, so inserting or moving one shows up here.
    EXPECT_EQ(codes.join(u','), QStringLiteral("en,de,es,pt,da,fr,it,nb,nl,pl,ru,sv,uk"));
    EXPECT_EQ(InterfaceLocales::nativeName(L::Norwegian), QStringLiteral("Norsk bokmål"));
}

TEST(InterfaceLocale, HeroItalicWordOccursInEveryHeadline)
{
    for (const InterfaceLocale locale : InterfaceLocales::allCases()) {
        SCOPED_TRACE(InterfaceLocales::rawValue(locale).toStdString());
        // The italic part must occur letter for letter, so a different inflection or capital in a
        // translation fails. An empty part would match any headline, but the table test above
        // rejects blank rows.
        EXPECT_TRUE(Strings::get(Strings::Key::homeHeroHeadline, locale)
                        .contains(Strings::get(Strings::Key::homeHeroHeadlineItalic, locale)));
    }
}
