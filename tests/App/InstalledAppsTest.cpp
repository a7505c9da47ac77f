#include "app/Wiring/InstalledApps.h"

#include "fake/FakeApplicationCatalog.h"

#include "Style/StyleResolver.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

// The style room finds an installed application under the identifier its window reports, with
// the kind its desktop entry declares, which places it as the resolver would at dictation time.
TEST(InstalledApps, TheStyleRoomFindsApplicationsInTheCatalog)
{
    auto catalog = std::make_shared<FakeApplicationCatalog>();
    catalog->setInstalled({ { u"org.xfce.mousepad"_s, u"Mousepad"_s, u"Utility;TextEditor;GTK;"_s,
                              u"org.xfce.mousepad"_s },
                            { u"org.gnome.Builder"_s, u"Builder"_s, u"Development;IDE;GTK;"_s,
                              u"org.gnome.Builder"_s },
                            { u"org.gnome.Calculator"_s, u"Calculator"_s, std::nullopt, {} } });
    const CatalogAppFinder finder(catalog);
    const auto find = [&finder](const QString &id) { return finder.find(id); };
    const auto pad = find(u"org.xfce.mousepad"_s);
    ASSERT_TRUE(pad.has_value());
    EXPECT_EQ(pad->name, u"Mousepad"_s);
    // A prose editor is written in like any other application; a development environment is code.
    EXPECT_EQ(StyleResolver::category(u"org.xfce.mousepad"_s, StyleSettings(), pad->categoryType)
                  .category,
              StyleCategory::everythingElse);
    const auto builder = find(u"org.gnome.Builder"_s);
    ASSERT_TRUE(builder.has_value());
    EXPECT_EQ(
        StyleResolver::category(u"org.gnome.Builder"_s, StyleSettings(), builder->categoryType)
            .category,
        StyleCategory::code);
    EXPECT_EQ(find(u"org.gnome.Calculator"_s).value_or(InstalledApp {}).categoryType, std::nullopt);
    EXPECT_EQ(find(u"mousepad"_s), std::nullopt) << "only the identifier the window reports";
}
