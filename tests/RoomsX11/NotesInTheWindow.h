#pragma once

// The wired window in the notes room, on a fresh profile of its own, driven through the display
// as a user drives it.

#include "support/DesktopDriving.h"
#include "support/HomeOnTheDisplay.h"
#include "support/WiredWindow.h"

#include "fake/FakePlatform.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NotebookRoom.h"
#include "Notebook/NotebookModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Quillora::Tests {

using namespace Qt::StringLiterals;

inline void clickAt(const QPoint &global)
{
    ASSERT_TRUE(
        xdotool({ u"mousemove"_s, QString::number(global.x()), QString::number(global.y()) }));
    ASSERT_TRUE(xdotool({ u"click"_s, u"1"_s }));
}

// The words of the note file at `path`, after the front matter the notebook keeps its identity
// in.
inline QString noteWords(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return u"unreadable"_s;
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype end = text.startsWith(u"---\n"_s) ? text.indexOf(u"\n---\n"_s) : -1;
    QString words = end < 0 ? text : text.mid(end + 5);
    if (words.startsWith(u'\n'))
        words.remove(0, 1);
    return words;
}

// The wired window on a fresh profile of its own (a home folder made for the test), onboarding
// done, in the notes room with the pointer over it: with no window manager the keyboard goes to
// the window under the pointer.
class NotesInTheWindow : public HomeOnTheDisplay {
protected:
    void SetUp() override
    {
        HomeOnTheDisplay::SetUp();
        if (HasFatalFailure())
            return;
        app = std::make_unique<WiredWindow>(fakes.platform());
        app->presentPastOnboarding(Room::notes);
        waitFor(
            [&] {
                room = app->shell->window()->findChild<NotebookRoom *>();
                return room && room->isVisible() && QApplication::activeWindow();
            },
            "the notes room on screen");
        const QPoint centre = room->mapToGlobal(room->rect().center());
        ASSERT_TRUE(
            xdotool({ u"mousemove"_s, QString::number(centre.x()), QString::number(centre.y()) }));
    }
    void TearDown() override
    {
        app.reset();
        HomeOnTheDisplay::TearDown();
    }

    static void waitFor(const std::function<bool()> &done, const char *what)
    {
        const bool happened = processEventsUntil(done, std::chrono::seconds(8));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(happened) << what << "; the focus is on "
                              << (focus ? focus->metaObject()->className() : "nothing") << " "
                              << (focus ? qPrintable(focus->accessibleName()) : "");
    }
    static void key(const QString &keys) { ASSERT_TRUE(xdotool({ u"key"_s, keys })); }
    // The words of the note titled `title` as its file holds them now, after its front matter.
    QString fileOf(const QString &title) const
    {
        for (const NoteRecord &note : room->model().notes()) {
            if (note.title != title)
                continue;
            return noteWords(QDir(room->model().root()).filePath(note.relativePath));
        }
        return u"no note titled "_s + title;
    }
    void fileBecomes(const QString &title, const QString &expected) const
    {
        const bool became = processEventsUntil([&] { return fileOf(title) == expected; },
                                               std::chrono::seconds(8));
        QStringList titles;
        for (const NoteRecord &note : room->model().notes())
            titles.append(u'"' + note.title + u'"');
        EXPECT_TRUE(became) << "expected:\n"
                            << expected.toStdString() << "\nfound:\n"
                            << fileOf(title).toStdString()
                            << "\nthe notes' titles: " << titles.join(u", "_s).toStdString()
                            << "\nthe page shows: "
                            << (room->textView() ? room->textView()->toPlainText().toStdString()
                                                 : std::string("no page"));
    }
    // A new note with `lines` typed into its page, one per paragraph.
    void writeNote(const QStringList &lines)
    {
        const qsizetype before = room->model().notes().size();
        key(u"ctrl+n"_s);
        waitFor(
            [&] {
                return room->model().notes().size() == before + 1 && room->textView()
                    && room->textView()->hasFocus();
            },
            "a new note's page in focus");
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                key(u"Return"_s);
            type(lines.at(i));
        }
        fileBecomes(lines.first(), lines.join(u"\n\n"_s));
    }
    static void type(const QString &text)
    {
        ASSERT_TRUE(xdotool({ u"type"_s, u"--delay"_s, u"30"_s, text }));
    }

    FakePlatform fakes;
    std::unique_ptr<WiredWindow> app;
    NotebookRoom *room = nullptr;
};

} // namespace Quillora::Tests
