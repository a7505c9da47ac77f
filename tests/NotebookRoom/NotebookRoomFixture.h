#pragma once

// The notebook room driven as a user would, over a real notes folder and its real index: the
// fixture the room's tests share.

#include "Notebook/NotebookTestSupport.h"

#include "Interface/Strings.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteEditorView.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookJoins.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/NotebookStates.h"
#include "app/Notebook/NoticeBar.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageFindBar.h"
#include "app/Notebook/QuickOpenPalette.h"
#include "app/Notebook/StatusLine.h"
#include "Notes/NoteFile.h"
#include "Notes/NotesPreferences.h"
#include "support/TestSpeller.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/TextResponder.h"
#include "app/Shell/WindowActions.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "support/ManualAnimationClock.h"
#include "support/RecordingDesktopActions.h"

#include <QtCore/QMimeData>
#include <QtCore/QScopeGuard>
#include <QtCore/QVariantAnimation>
#include <QtGui/QTextFrame>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
namespace Quillora::Tests {

class NotebookRoomTest;

// The desktop the room asks: it answers from the fixture's fields and writes down what it is
// asked in them.
class RoomDesktop final : public RecordingDesktopActions {
public:
    explicit RoomDesktop(NotebookRoomTest &test)
        : m_test(test)
    {
    }
    void reveal(const QString &path) override;
    std::optional<QString> lastInsertionApp() const override;
    QHash<QString, QString> runningApps() const override;
    void sendText(const QString &appID, const QString &text) override;

private:
    NotebookRoomTest &m_test;
};

// Dictation is always ready; "Settings…" is counted.
class RoomNeeds final : public NotebookNeeds {
public:
    explicit RoomNeeds(NotebookRoomTest &test)
        : m_test(test)
    {
    }
    bool isCaptureReady() const override { return true; }
    void setUp() override;

private:
    NotebookRoomTest &m_test;
};

class NotebookRoomTest : public NotebookFixture {
public:
    QTemporaryDir settingsDir;
    std::unique_ptr<NotesPreferences> preferences;
    DictationKeyLabel key;
    WindowActions actions;
    QWidget window;
    NotebookRoom *room = nullptr;
    QStringList revealed;
    int setUps = 0;
    QStringList asked;
    std::optional<QString> answer;
    QStringList alerts;
    std::optional<QString> exportTo;
    std::optional<QString> lastApp;
    QHash<QString, QString> running;
    QList<std::pair<QString, QString>> sent;
    WordsRoute *wordsRoute = nullptr;
    QString rescueFolder;
    // The desktop and the application as the room asks them, answering from the fields above.
    RoomDesktop desktop { *this };
    RoomNeeds needs { *this };
    QTemporaryDir wordsDir;
    WordsModel words { wordsDir.path(), clock };
    WordsRoute defaultRoute { words };
    TestSpeller spelling;
    // A test's own speller when it looks at spelling.
    Speller *speller = nullptr;

    // What the room is made with: the fixture's owners and stand-ins; a test's own words route
    // when it set one.
    NotebookJoins joins()
    {
        return NotebookJoins { *preferences,
                               key,
                               actions,
                               desktop,
                               wordsRoute ? *wordsRoute : defaultRoute,
                               needs,
                               speller ? *speller : spelling.speller,
                               {},
                               rescueFolder };
    }

    void SetUp() override
    {
        Strings::use(InterfaceLocale::English);
        preferences = std::make_unique<NotesPreferences>(
            NotesSettingsStore(settingsDir.filePath(QStringLiteral("settings"))),
            settingsDir.path());
        ASSERT_TRUE(preferences->setRoot(folder.root));
        key.setText(QStringLiteral("F5"));
    }
    void TearDown() override
    {
        delete room;
        room = nullptr;
        NotebookFixture::TearDown();
    }

    void makeRoom(int width = 1240, int height = 760, bool waitForLoad = true)
    {
        if (!model)
            makeModel();
        NotebookJoins joins = this->joins();
        joins.seams.askName = [this](QWidget *, const QString &current) {
            asked.append(current);
            return answer;
        };
        joins.seams.chooseFile = [this](QWidget *, const QString &proposed) {
            asked.append(proposed);
            return exportTo;
        };
        joins.seams.alert = [this](QWidget *, const QString &message, const QString &reason) {
            alerts.append(message + QStringLiteral(" | ") + reason);
        };
        room = new NotebookRoom(*model, joins);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(room);
        window.resize(width, height);
        window.show();
        actions.setCurrentRoom(Room::notes);
        room->activate();
        if (!waitForLoad)
            return;
        settle();
        processPendingEvents();
    }

    NoteListView &list() { return *room->list(); }
    int noteRows()
    {
        int count = 0;
        for (const NoteListItem &item : list().items()->allRows())
            count += item.kind == NoteListItem::Kind::note;
        return count;
    }
    QModelIndex rowIndex(const QString &relative)
    {
        const auto note = byPath(relative);
        return note ? list().items()->index(list().items()->rowOf(note->id)) : QModelIndex();
    }
    // Lets the notice bar finish coming or going.
    void settleNotice()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !room->noticeBar()->isMoving(); }));
        processPendingEvents();
    }
    // Opens `relative` on the page with the caret at its end (and the keyboard on the page when
    // `focus`); the page, or none when no page opened.
    NoteBodyTextView *openAtEnd(const QString &relative, bool focus = false)
    {
        select(relative);
        processPendingEvents();
        NoteBodyTextView *page = room->textView();
        if (!page)
            return nullptr;
        if (focus)
            page->setFocus();
        QTextCursor cursor = page->textCursor();
        cursor.movePosition(QTextCursor::End);
        page->setTextCursor(cursor);
        return page;
    }
    // Selects the page's last two words.
    static void selectLastTwoWords(NoteBodyTextView &page)
    {
        QTextCursor cursor = page.textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        page.setTextCursor(cursor);
    }
    // `query` typed into the search field with the keyboard focus, the list settled and the
    // animations the keys started run to their end on `frames`.
    QLineEdit *searchSettled(const QString &query, ManualAnimationClock &frames)
    {
        QLineEdit *field = room->searchField()->field();
        field->setFocus();
        QTest::keyClicks(field, query);
        settle();
        processPendingEvents();
        frames.advance(1000);
        QCoreApplication::processEvents();
        return field;
    }
    void key_(QWidget *target, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, Qt::Key(k), modifiers);
        settle();
        processPendingEvents();
    }
};

inline void RoomDesktop::reveal(const QString &path)
{
    m_test.revealed.append(path);
}

inline std::optional<QString> RoomDesktop::lastInsertionApp() const
{
    return m_test.lastApp;
}

inline QHash<QString, QString> RoomDesktop::runningApps() const
{
    return m_test.running;
}

inline void RoomDesktop::sendText(const QString &appID, const QString &text)
{
    m_test.sent.append({ appID, text });
}

inline void RoomNeeds::setUp()
{
    ++m_test.setUps;
}

} // namespace Quillora::Tests
