#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Kit/Buttons.h"
#include "Settings/Pages/ExcludedAppList.h"

#include <QtWidgets/QLabel>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

constexpr InterfaceLocale locales[] = { InterfaceLocale::English, InterfaceLocale::German };

void expectNone(const QStringList &faults)
{
    for (const QString &fault : faults)
        ADD_FAILURE() << fault.toStdString();
}

QString localeName(InterfaceLocale locale)
{
    return locale == InterfaceLocale::German ? u"de"_s : u"en"_s;
}

InstalledApplications someApplications()
{
    InstalledApplications apps;
    apps.nameOf = [](const QString &identifier) -> std::optional<QString> {
        if (identifier == u"org.mozilla.firefox"_s)
            return u"Firefox Web Browser"_s;
        if (identifier == u"com.google.Chrome"_s)
            return u"Google Chrome"_s;
        if (identifier == u"org.keepassxc.KeePassXC"_s)
            return u"KeePassXC"_s;
        return std::nullopt;
    };
    return apps;
}

} // namespace

class NotesPartsGallery : public GalleryTest { };

// The excluded-applications editor empty and with three rows (one no longer installed), and
// its numbers: 8 points between rows, 12 between a row's items, rows at most 520 wide.
TEST_F(NotesPartsGallery, ExcludedAppList)
{
    for (InterfaceLocale locale : locales) {
        Strings::use(locale);
        for (bool paper : { true, false }) {
            setPaper(paper);
            for (bool empty : { true, false }) {
                SCOPED_TRACE(std::string(lookName(paper)) + (empty ? " empty" : " rows"));
                QSet<QString> set;
                if (!empty)
                    set = { u"org.mozilla.firefox"_s, u"com.google.Chrome"_s,
                            u"org.example.Uninstalled"_s };
                auto *list = new ExcludedAppList({ [&set] { return set; }, [](const auto &) {} },
                                                 someApplications(), u"Exclude"_s);
                Stage stage(list);
                const QImage image = render(&stage, 600);
                save(image,
                     u"notes-excluded-apps-%1-%2-%3"_s.arg(empty ? u"empty"_s : u"rows"_s,
                                                           QLatin1StringView(lookName(paper)),
                                                           localeName(locale)));
                expectNone(viewFaults(&stage, image));
                if (empty) {
                    EXPECT_TRUE(list->shownIdentifiers().isEmpty());
                    EXPECT_LE(list->addButton()->y(), 0) << "only the button";
                    continue;
                }
                ASSERT_EQ(list->shownIdentifiers().size(), 3);
                QWidget *first = list->removeButton(u"com.google.Chrome"_s)->parentWidget();
                QWidget *second = list->removeButton(u"org.example.Uninstalled"_s)->parentWidget();
                QWidget *third = list->removeButton(u"org.mozilla.firefox"_s)->parentWidget();
                EXPECT_LT(first->y(), second->y());
                EXPECT_EQ(second->y() - first->geometry().bottom() - 1, 8);
                EXPECT_EQ(list->addButton()->y() - third->geometry().bottom() - 1, 8);
                for (QWidget *row : { first, second, third }) {
                    EXPECT_EQ(row->width(), 520) << "as wide as it may be, the buttons aligned";
                    auto *label = row->findChild<QLabel *>();
                    TextButton *remove = row->findChild<TextButton *>();
                    EXPECT_GE(remove->x() - label->geometry().right() - 1, 16);
                }
                EXPECT_EQ(list->shownName(u"org.example.Uninstalled"_s),
                          u"org.example.Uninstalled"_s);
            }
        }
    }
}
