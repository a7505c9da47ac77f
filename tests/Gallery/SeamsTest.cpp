/*
 * Brings the app's registries, style and delegates together with test models and checks the result
 * as whole views. The registry walks make each room and settings page over seeded models, confirm
 * that it is the expected class, and keep an image per language and look. The remaining tests
 * paint Qt's standard controls with the kit's style and a list through the row delegate, then
 * sample pixels whose positions come from the style or the view. The last test plants known faults
 * to show that the shared view checks report them.
 */
#include "GalleryFixture.h"
#include "support/ScriptedWindowModels.h"
#include "ViewChecks.h"

#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Models/KeyedListModel.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Shell/AppModels.h"
#include "support/RegistryViews.h"
#include "support/SeededModels.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/WindowModels.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

QString localeName(InterfaceLocale locale)
{
    return InterfaceLocales::rawValue(locale);
}

// Gives every widget below `root` the style (a widget's style does not reach its children).
void applyStyle(QWidget *root, QStyle *style)
{
    // setStyle() does not take ownership, so the style has to outlive the widgets' use of it.
    root->setStyle(style);
    // findChildren() searches all levels but sees just the widgets that exist now, so this has to
    // be called once the page is complete.
    for (QWidget *child : root->findChildren<QWidget *>())
        child->setStyle(style);
}

} // namespace

namespace {

using State = Tests::SeededModels::State;

// The registries walked over the seeded models of each state.
class RegistryWalk : public GalleryTest {
protected:
    void walkRooms(State state);
    void walkPages(State state);
};

// Every room the registry makes over the models in `state`, at the window's content size, in
// both looks and languages: each the real room, none standing in for one.
void RegistryWalk::walkRooms(State state)
{
    // Made once per walk, so all languages and looks share these models, and whatever a room
    // changes in them is still there for the next one.
    Tests::SeededModels seeded(state);
    const AppModels app = seeded.models();
    // Declared before the window models because they are constructed with it, and so destroyed
    // after them.
    MemoryPreferenceStore windowPreferences;
    Tests::ScriptedWindowModels window(windowPreferences);
    const QString stateName = QString::fromLatin1(Tests::SeededModels::name(state));
    const QSize content = roomSize();
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const Room room : allRooms) {
            const QString name = Rooms::rawValue(room);
            SCOPED_TRACE(name.toStdString() + " " + stateName.toStdString() + " " + lookName(paper)
                         + " " + localeName(locale).toStdString());
            QWidget holder;
            // The holder is the parent at first, so an assertion below that returns early still
            // frees the room.
            RoomView *view = RoomRegistry::makeRoom(room, app, window, &holder);
            ASSERT_NE(view, nullptr) << "a room missing from the registry";
            ASSERT_EQ(view->room(), room);
            // Compares the class name Qt's meta-object reports with the one expected for the room,
            // so a placeholder registered in its place would be noticed.
            EXPECT_EQ(QByteArray(view->metaObject()->className()), Tests::roomViewClass(room));
            // Released from the holder, which would otherwise delete it as a child, so that the
            // stage can take it.
            view->setParent(nullptr);
            Stage stage(view, 0);
            stage.show();
            stage.resize(content);
            // Activated after the stage is shown and sized, so whatever the room does on
            // activation happens at its final size.
            view->activate();
            // Handles the work that activation queued; the layout is then redone by hand, so the
            // image shows the loaded room and not a half-arranged one.
            Tests::processPendingEvents();
            stage.layout()->activate();
            const QImage image = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            keepShot(stage, image,
                     u"room-%1-%2-%3-%4"_s.arg(name, stateName, QLatin1String(lookName(paper)),
                                               localeName(locale)));
            // Balances activate() while the room still exists; the stage goes at the end of this
            // pass.
            view->deactivate();
        }
    });
}

// Every settings page the table makes over the models in `state`, at the page frame's column
// width: each the real page.
void RegistryWalk::walkPages(State state)
{
    Tests::SeededModels seeded(state);
    const AppModels app = seeded.models();
    const QString stateName = QString::fromLatin1(Tests::SeededModels::name(state));
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const SettingsPage page : allSettingsPages) {
            const QString name = SettingsPages::rawValue(page);
            SCOPED_TRACE(name.toStdString() + " " + stateName.toStdString() + " " + lookName(paper)
                         + " " + localeName(locale).toStdString());
            // The entry is an optional, so it is checked before its make function is called.
            const std::optional<SettingsPageEntry> entry = SettingsPages::entry(page);
            ASSERT_TRUE(entry) << "a page missing from the registry";
            // Pages get the window models that belong to the seed, where the rooms are given a
            // scripted set of their own.
            SettingsPageView *view = entry->make(app, seeded.window, nullptr);
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(view->page(), page);
            EXPECT_EQ(QByteArray(view->metaObject()->className()), Tests::pageViewClass(page));
            // The stage is local to the pass, so each page is gone before the next one is made
            // over the same models.
            Stage stage(view, 32);
            stage.show();
            const QImage image = render(&stage, 640);
            keepShot(stage, image,
                     u"settings-%1-%2-%3-%4"_s.arg(name, stateName, QLatin1String(lookName(paper)),
                                                   localeName(locale)));
        }
    });
}

} // namespace

// Each state has its own test, so a failure names the state and a failed assertion in one does not
// stop the others.
TEST_F(RegistryWalk, EveryRoomFromTheRegistryOnAFirstRun)
{
    walkRooms(State::empty);
}

TEST_F(RegistryWalk, EveryRoomFromTheRegistryOnAnEverydayDay)
{
    walkRooms(State::everyday);
}

TEST_F(RegistryWalk, EveryRoomFromTheRegistryWithFaults)
{
    walkRooms(State::faults);
}

// The pages walk the same three states as the rooms, but through the settings table and at a fixed
// width.
TEST_F(RegistryWalk, EverySettingsPageFromTheRegistryOnAFirstRun)
{
    walkPages(State::empty);
}

TEST_F(RegistryWalk, EverySettingsPageFromTheRegistryOnAnEverydayDay)
{
    walkPages(State::everyday);
}

TEST_F(RegistryWalk, EverySettingsPageFromTheRegistryWithFaults)
{
    walkPages(State::faults);
}

namespace {

// A settings page's standard controls, as later pages will use them.
QWidget *controlsPage(bool enabled)
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(12);

    // The first checkbox added, and ticked: the style test takes the first box it finds as its
    // example of a ticked one.
    auto *check = new QCheckBox(u"Play a cue when dictation starts"_s);
    check->setChecked(true);
    form->addRow(check);
    auto *unchecked = new QCheckBox(u"Format lists as you speak"_s);
    form->addRow(unchecked);
    auto *on = new QCheckBox(u"Show the pill"_s);
    // The object names let the test find these two switches again, as they are checkboxes like the
    // others.
    on->setObjectName(u"switchOn"_s);
    KitStyle::makeSwitch(*on);
    on->setChecked(true);
    form->addRow(on);
    auto *off = new QCheckBox(u"Start at login"_s);
    off->setObjectName(u"switchOff"_s);
    KitStyle::makeSwitch(*off);
    form->addRow(off);

    auto *combo = new QComboBox;
    combo->addItems({ u"Normal"_s, u"Soft"_s, u"Faint"_s });
    form->addRow(u"Cue loudness"_s, combo);
    auto *spin = new QSpinBox;
    spin->setRange(0, 2000);
    spin->setValue(80);
    spin->setSuffix(u" ms"_s);
    form->addRow(u"Settle delay"_s, spin);
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(u"Documents/Quillora Notes"_s);
    form->addRow(u"Notes folder"_s, edit);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(60);
    form->addRow(u"Level"_s, slider);

    auto *area = new QScrollArea;
    auto *tall = new QWidget;
    // Far taller than the 80 points of the area around it, so the scroll bar has a range and a
    // thumb shorter than itself.
    tall->setMinimumSize(200, 600);
    area->setWidget(tall);
    area->setFixedHeight(80);
    area->setFrameShape(QFrame::NoFrame);
    area->verticalScrollBar()->setObjectName(u"scrollBar"_s);
    area->setAccessibleName(u"Excluded applications"_s);
    form->addRow(u"Excluded"_s, area);

    // Labels of a form row name their field for assistive technology.
    for (int row = 0; row < form->rowCount(); ++row) {
        // Rows added as a lone checkbox have no item in the label role, so the null check covers
        // them; they keep their own text as their name.
        auto *label
            = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)
                                         ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                         : nullptr);
        QWidget *field = form->itemAt(row, QFormLayout::FieldRole)
            ? form->itemAt(row, QFormLayout::FieldRole)->widget()
            : nullptr;
        if (label && field)
            field->setAccessibleName(label->text());
    }
    // Disabling the page disables its children too, which gives the disabled look of all controls
    // at once.
    page->setEnabled(enabled);
    return page;
}

} // namespace

// Qt's standard controls painted from the kit's tokens.
TEST_F(GalleryTest, StandardControlsInTheKitStyle)
{
    // Lives on the test's stack outside the loops, so it outlasts the stages whose widgets point
    // to it.
    KitStyle kitStyle;
    const auto &s = style::surface();
    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const bool enabled : { true, false }) {
            SCOPED_TRACE(std::string(lookName(paper)) + (enabled ? "" : " disabled"));
            QWidget *page = controlsPage(enabled);
            Stage stage(page, 24);
            // Applied before the stage is shown, so sizes and painting come from the kit's style
            // from the first layout on.
            applyStyle(&stage, &kitStyle);
            stage.show();
            const QImage image = render(&stage, 520);
            save(image,
                 u"controls-%1-%2"_s.arg(QLatin1String(lookName(paper)),
                                         QLatin1String(enabled ? "enabled" : "disabled")));
            // The three checks return lists that are joined, so one call reports all the faults
            // found in the page.
            expectNoFaults(unnamedFocusableControls(&stage) + elidedLabels(&stage)
                           + widgetsOutsideTheirParent(&stage));
            // Naming, eliding and placement are checked in both states; contrast and exact colours
            // are expected of enabled controls alone.
            if (!enabled)
                continue;
            expectNoFaults(lowContrastLabels(&stage, image));

            // A ticked box and a switch that is on are filled with the marking ink of the look;
            // a switch that is off is not.
            const auto centreOfIndicator = [&](const char *name, QCheckBox *box = nullptr) {
                // With a box given the name is never read, which is why the ticked box can be
                // asked for with a null name.
                if (!box)
                    box = stage.findChild<QCheckBox *>(QString::fromLatin1(name));
                QStyleOptionButton option;
                option.initFrom(box);
                // Asking the style where the indicator lies keeps the sample points right if its
                // size or margin changes. The result is in the box's coordinates, hence the
                // mapping to the stage.
                const QRect indicator
                    = kitStyle.subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                return box->mapTo(&stage, indicator.center());
            };
            const QList<QCheckBox *> boxes = stage.findChildren<QCheckBox *>();
            // Two plain boxes and two switches; another checkbox on the page would change this
            // count.
            ASSERT_EQ(boxes.size(), 4);
            const QPoint tick = centreOfIndicator(nullptr, boxes.first());
            // Beside the tick mark, inside the box.
            EXPECT_TRUE(near(image.pixelColor(tick + QPoint(-5, -5)), Look::color(s.markInk), 8));
            // Sampled 8 to the left of the centre when on and 8 to the right when off, since the
            // track's colour is what counts and the thumb must not be hit.
            const QPoint onTrack = centreOfIndicator("switchOn") - QPoint(8, 0);
            EXPECT_TRUE(near(image.pixelColor(onTrack), Look::color(s.markInk), 8));
            const QPoint offTrack = centreOfIndicator("switchOff") + QPoint(8, 0);
            // In a negative check a wide tolerance is the stricter one: the colour has to be more
            // than 40 away from the marking ink.
            EXPECT_FALSE(near(image.pixelColor(offTrack), Look::color(s.markInk), 40));

            // A line edit sits in the kit's recessed well.
            auto *edit = stage.findChild<QLineEdit *>();
            // Close to the lower right corner, away from the placeholder text at the start of the
            // field and inside the border.
            const QPoint inWell
                = edit->mapTo(&stage, QPoint(edit->width() - 6, edit->height() - 6));
            EXPECT_TRUE(near(image.pixelColor(inWell), Look::color(s.ink950), 4));

            // The scroll bar has no step buttons: its thumb starts at the top of the bar.
            auto *bar = stage.findChild<QScrollBar *>(u"scrollBar"_s);
            ASSERT_NE(bar, nullptr);
            QStyleOptionSlider barOption;
            // initFrom() fills in what is common to all widgets, such as the rectangle and state,
            // so the orientation, range and page step have to be set by hand.
            barOption.initFrom(bar);
            barOption.orientation = Qt::Vertical;
            barOption.minimum = bar->minimum();
            barOption.maximum = bar->maximum();
            barOption.pageStep = bar->pageStep();
            barOption.sliderPosition = 0;
            const QRect thumb = kitStyle.subControlRect(QStyle::CC_ScrollBar, &barOption,
                                                        QStyle::SC_ScrollBarSlider, bar);
            // A step button above the thumb would push its top below 0 at slider position 0.
            EXPECT_EQ(thumb.top(), 0);
            EXPECT_EQ(bar->width(), KitStyle::scrollBarExtent);
        }
    }
}

namespace {

// The key names a row, while equality compares all fields, so two versions of a row can share a
// key and still count as different.
struct SampleRow {
    QString id;
    QString title;
    QString subtitle;
    QString when;
    RowMark mark = RowMark::None;
    QString key() const { return id; }
    friend bool operator==(const SampleRow &, const SampleRow &) = default;
};

// Supplies the texts the delegate asks for by role. A role without a field here gets an invalid
// QVariant, which is how Qt models say that they have nothing.
class SampleModel final : public KeyedListModel<SampleRow> {
public:
    using KeyedListModel::KeyedListModel;

protected:
    QVariant rowData(const SampleRow &row, int role) const override
    {
        switch (role) {
        case RowRoles::title:
            return row.title;
        case RowRoles::subtitle:
            return row.subtitle;
        case RowRoles::restingMeta:
            return row.when;
        case RowRoles::mark:
            // Sent as an int, so the reader of this role has to turn it back into a RowMark.
            return int(row.mark);
        default:
            return {};
        }
    }
};

} // namespace

// A long list as one view over a model, its rows painted by the delegate.
TEST_F(GalleryTest, RowDelegateListInBothDensities)
{
    const auto &s = style::surface();
    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const auto density : { RowDensity::Dense, RowDensity::TwoLine }) {
            SCOPED_TRACE(std::string(lookName(paper))
                         + (density == RowDensity::Dense ? " dense" : " two-line"));
            SampleModel model;
            // The second row carries a mark of its own and the fourth has a title too long for the
            // view, so the saved image shows both cases beside plain rows.
            model.setRows({
                { u"1"_s, u"Groceries for the weekend"_s, u"Milk, bread, tea"_s, u"09:12"_s },
                { u"2"_s, u"Letter to the landlord"_s, u"About the heating"_s, u"Yesterday"_s,
                  RowMark::Quiet },
                { u"3"_s, u"Reading list"_s, u"Three books"_s, u"Mon"_s },
                { u"4"_s, u"A title long enough that it has to give way at the end of the row"_s,
                  u"And a second line"_s, u"12 Mar"_s },
            });
            auto *view = new QListView;
            RowDelegate::install(*view, density);
            view->setModel(&model);
            view->setAccessibleName(u"Notes"_s);
            // This row has no mark of its own in the model, so the bar and fill measured below
            // come from its being selected.
            view->setCurrentIndex(model.index(0));
            const int rowHeight = int(style::rowMetrics(density).minHeight);
            // Exactly four rows high, so the rows can be sampled at multiples of the row height
            // without any scrolling.
            view->setFixedSize(420, rowHeight * 4);
            Stage stage(view, 0);
            stage.show();
            const QImage image = render(&stage);
            save(image,
                 u"rowlist-%1-%2"_s.arg(
                     QLatin1String(density == RowDensity::Dense ? "dense" : "twoline"),
                     QLatin1String(lookName(paper))));
            expectNoFaults(unnamedFocusableControls(&stage) + widgetsOutsideTheirParent(&stage));

            EXPECT_EQ(view->visualRect(model.index(1)).height(), rowHeight);
            // The selected row is marked at its leading edge and filled; a resting row is not.
            const int markY = rowHeight / 2 + 2;
            QColor mark = Look::color(s.markInk);
            // The same 0.85 that a widget row uses for its Here mark, so a selected painted row
            // should match it.
            mark.setAlphaF(mark.alphaF() * 0.85f);
            EXPECT_TRUE(near(image.pixelColor(16, markY),
                             over(mark, over(Look::color(s.fillQuiet), ground())), 12));
            EXPECT_TRUE(
                near(image.pixelColor(200, 3), over(Look::color(s.fillQuiet), ground()), 3));
            // Looks at index 2, the first row that is neither selected nor marked; index 1 has the
            // quiet mark and would not do as a resting row.
            EXPECT_TRUE(near(image.pixelColor(200, rowHeight * 2 + 3), ground(), 3));
        }
    }
}

// The checks themselves: each finds its fault in a view built to have it, and nothing in a view
// without faults.
TEST_F(GalleryTest, ViewChecksFindTheFaultsTheyNameAndNothingElse)
{
    // The light look is fixed because the planted low-contrast text is a light grey, which is
    // faint only on a light ground.
    setPaper(true);
    auto *root = new QWidget;
    root->setFixedSize(300, 200);
    auto *good = new QLabel(u"Fits"_s, root);
    good->setGeometry(10, 10, 100, 24);
    Stage stage(root, 0);
    stage.show();
    stage.resize(300, 200);
    // Run before any fault is planted, so the findings below can be put down to the widgets added
    // after this point.
    EXPECT_TRUE(viewFaults(&stage, stage.grab().toImage()).isEmpty())
        << viewFaults(&stage, stage.grab().toImage()).join(u'\n').toStdString();

    auto *field = new QLineEdit(root);
    field->setGeometry(10, 40, 100, 24);
    // A child added to a parent that is already shown stays hidden until show() is called, and so
    // would be missing from the image.
    field->show();
    auto *cut = new QLabel(u"A sentence far too long for its box"_s, root);
    cut->setGeometry(10, 70, 40, 24);
    cut->show();
    auto *faint = new QLabel(u"Faint"_s, root);
    faint->setStyleSheet(u"color: #E6E6E6"_s);
    faint->setGeometry(10, 100, 100, 24);
    faint->show();
    auto *astray = new QLabel(u"Astray"_s, root);
    // Ends at x = 350 and y = 204 in a root of 300 by 200, so it reaches past both the right and
    // the bottom edge.
    astray->setGeometry(250, 180, 100, 24);
    astray->show();
    // Grabbed after all four faults are in place, since the contrast check reads the pixels of
    // this image.
    const QImage image = stage.grab().toImage().convertToFormat(QImage::Format_ARGB32);

    const QStringList unnamed = unnamedFocusableControls(&stage);
    // The labels do not take focus, so the unnamed line edit has to be the one finding.
    ASSERT_EQ(unnamed.size(), 1);
    EXPECT_TRUE(unnamed.first().startsWith(u"QLineEdit"_s));
    const QStringList elided = elidedLabels(&stage);
    // Asks for at least one finding and looks at the first, where the other three checks demand
    // exactly one.
    ASSERT_GE(elided.size(), 1);
    EXPECT_TRUE(elided.first().contains(u"far too long"_s));
    const QStringList faintText = lowContrastLabels(&stage, image);
    ASSERT_EQ(faintText.size(), 1) << faintText.join(u'\n').toStdString();
    EXPECT_TRUE(faintText.first().contains(u"Faint"_s));
    const QStringList outside = widgetsOutsideTheirParent(&stage);
    ASSERT_EQ(outside.size(), 1);
    EXPECT_TRUE(outside.first().contains(u"Astray"_s));
}
