// The kit's accessibility pieces as a screen reader's bridge asks them: a painted list's rows,
// a widget read as one text, a tool bar.

#include "GalleryFixture.h"

#include "app/Kit/Accessibility.h"

#include <QtGui/QAccessible>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

QStandardItem *item(const QString &display, const QString &accessible = {}, bool heading = false)
{
    auto *made = new QStandardItem(display);
    if (!accessible.isEmpty())
        made->setData(accessible, Qt::AccessibleTextRole);
    made->setData(heading, Accessibility::headingRole);
    return made;
}

} // namespace

// Each row is one element named in words, a heading where the model says so; the rows follow
// the model when its rows change place, and a row without words is not read.
TEST_F(GalleryTest, APaintedListIsReadRowByRowFromItsModel)
{
    QStandardItemModel model;
    model.appendRow(item(u"Today"_s, {}, true));
    model.appendRow(item(u"Groceries"_s, u"Groceries, milk and eggs"_s));
    model.appendRow(item(u"Plumber"_s));
    model.appendRow(item(QString()));
    QListView view;
    view.setModel(&model);
    Accessibility::readRowsFromModel(&view);
    view.resize(300, 400);
    view.show();

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_GE(list->childCount(), 4);
    const auto row = [&](int index) { return list->child(index); };
    EXPECT_EQ(row(0)->role(), QAccessible::Heading);
    EXPECT_EQ(row(0)->text(QAccessible::Name), u"Today"_s);
    EXPECT_FALSE(row(0)->state().focusable);
    EXPECT_EQ(row(1)->role(), QAccessible::ListItem);
    EXPECT_EQ(row(1)->text(QAccessible::Name), u"Groceries, milk and eggs"_s);
    EXPECT_EQ(row(2)->text(QAccessible::Name), u"Plumber"_s);
    EXPECT_TRUE(row(2)->state().focusable);
    EXPECT_TRUE(row(3)->state().invisible);
    EXPECT_EQ(row(1)->parent(), list);
    EXPECT_EQ(list->indexOfChild(row(2)), 2);
    // The same element for the same row until the rows change place.
    EXPECT_EQ(row(1), row(1));

    model.insertRow(1, item(u"Pinned"_s, {}, true));
    EXPECT_EQ(row(1)->role(), QAccessible::Heading);
    EXPECT_EQ(row(1)->text(QAccessible::Name), u"Pinned"_s);
    EXPECT_EQ(row(2)->text(QAccessible::Name), u"Groceries, milk and eggs"_s);
    model.removeRows(0, 2);
    EXPECT_EQ(row(0)->text(QAccessible::Name), u"Groceries, milk and eggs"_s);
    // The widgets it holds (the viewport with the overlays on the rows) stay reachable after
    // the rows.
    ASSERT_GT(list->childCount(), model.rowCount());
    EXPECT_NE(list->child(model.rowCount()), nullptr);
}

// A figure drawn with two labels is read as one text, and its labels not apart; a page title's
// Markdown is never spoken.
TEST_F(GalleryTest, WidgetsReadAsOneTextAToolBarAndAPlainHeading)
{
    QWidget figure;
    auto *column = new QVBoxLayout(&figure);
    column->addWidget(new QLabel(u"1,204"_s));
    column->addWidget(new QLabel(u"WORDS"_s));
    figure.setAccessibleName(u"1,204 words"_s);
    Accessibility::markSingleText(&figure);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&figure);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    EXPECT_EQ(face->text(QAccessible::Name), u"1,204 words"_s);
    EXPECT_EQ(face->childCount(), 0);

    QWidget bar;
    bar.setAccessibleName(u"Formatting"_s);
    Accessibility::markToolBar(&bar);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&bar)->role(), QAccessible::ToolBar);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&bar)->text(QAccessible::Name),
              u"Formatting"_s);

    // A heading label without a name of its own reads its words, never its markup.
    QLabel rich;
    rich.setTextFormat(Qt::RichText);
    rich.setText(u"How it <i>writes</i> when you talk."_s);
    Accessibility::markHeading(&rich);
    face = QAccessible::queryAccessibleInterface(&rich);
    EXPECT_EQ(face->role(), QAccessible::Heading);
    EXPECT_EQ(face->text(QAccessible::Name), u"How it writes when you talk."_s);
    QLabel plain(u"Words"_s);
    Accessibility::markHeading(&plain);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&plain)->text(QAccessible::Name), u"Words"_s);
}

// A reader asks how many children a scroll area has, then for each one: a scroll bar that hides
// in between leaves the later index with nothing, never a read past the list.
TEST_F(GalleryTest, AScrollAreaWhoseScrollBarHidesAnswersNoChildForTheIndexItHadGiven)
{
    Accessibility::installFactory();
    QScrollArea area;
    auto *page = new QWidget;
    page->setFixedSize(200, 2000);
    area.setWidget(page);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.resize(300, 300);
    area.show();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 2);
    QAccessibleInterface *bar = face->child(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(face->indexOfChild(bar), 1);
    EXPECT_EQ(face->child(0)->object(), area.viewport());

    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(face->childCount(), 1);
    for (int index : { 1, 2, 7, -1 })
        EXPECT_EQ(face->child(index), nullptr) << index;
    EXPECT_EQ(face->child(0)->object(), area.viewport());

    // A list or a text edit keeps the toolkit's own reading.
    QListView list;
    EXPECT_NE(QAccessible::queryAccessibleInterface(&list)->role(), QAccessible::Client);
}
