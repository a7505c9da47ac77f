/*
 * Checks a table that maps enum values to names and back, partly while compiling and partly at run
 * time. The run-time tests share kFruitNames, which has no row for cherry; the last test depends
 * on that gap.
 */
#include "Base/EnumNames.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

enum class Fruit { apple, blackCurrant, cherry };

constexpr auto kFruitNames = enumNames<Fruit>({
    { Fruit::apple, u"apple" },
    { Fruit::blackCurrant, u"blackCurrant" },
});
static_assert(kFruitNames.isOneToOne());
// A name given to two values breaks isOneToOne(), and so does one value given two names, as in the
// next assertion.
static_assert(
    !enumNames<Fruit>({ { Fruit::apple, u"apple" }, { Fruit::cherry, u"apple" } }).isOneToOne());
static_assert(
    !enumNames<Fruit>({ { Fruit::apple, u"apple" }, { Fruit::apple, u"pear" } }).isOneToOne());

} // namespace

TEST(EnumNames, NamesRoundTripAndOnlyExactNamesParse)
{
    for (const auto &entry : kFruitNames.entries()) {
        EXPECT_EQ(kFruitNames.name(entry.value), entry.name.toString());
        EXPECT_EQ(kFruitNames.value(kFruitNames.name(entry.value)), entry.value);
    }
    for (const QString &raw :
         { QStringLiteral("Apple"), QStringLiteral("apple "), QStringLiteral("blackcurrant"),
           QString(), QStringLiteral("pear") }) {
        SCOPED_TRACE(raw.toStdString());
        EXPECT_EQ(kFruitNames.value(raw), std::nullopt);
    }
}

TEST(EnumNames, AValueMissingFromTheTableHasAnEmptyName)
{
    EXPECT_TRUE(kFruitNames.name(Fruit::cherry).isEmpty());
}
