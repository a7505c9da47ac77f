// What a screen reader reads of the main window. The wired window runs on a private desktop with
// the accessibility bus; in each room this process's own accessibility tree is read over the bus
// as a screen reader reads it, from a helper thread, while the window's thread keeps answering
// (a question asked over the bus from the thread that has to answer it waits out its timeout).

#include "Harness.h"
#include "OwnApplication.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoticeBar.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "Interface/Strings.h"
#include "Shell/SettingsPage.h"
#include "app/Words/WordsList.h"

#include <QtCore/QEventLoop>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <optional>
#include <thread>

#include <unistd.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// One object of the tree as a screen reader meets it.
struct Element {
    QString trail; // the roles from the window down, for the failure message
    AtspiRole role = ATSPI_ROLE_INVALID;
    QString roleName;
    QString name;
    QString description;
    bool focusable = false;
    bool actionable = false;
};

// Takes ownership of a GObject reference.
template<typename T> struct Owned {
    explicit Owned(T *object = nullptr)
        : object(object)
    {
    }
    ~Owned()
    {
        if (object)
            g_object_unref(object);
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    T *object;
};

QString takeText(gchar *text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

bool clear(GError *&error)
{
    if (!error)
        return false;
    g_error_free(error);
    error = nullptr;
    return true;
}

void walk(AtspiAccessible *node, const QString &trail, int depth, QList<Element> &out)
{
    GError *error = nullptr;
    Owned<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    // What is not on screen is not read; a window's hidden pages neither.
    if (!states.object || !atspi_state_set_contains(states.object, ATSPI_STATE_SHOWING)
        || !atspi_state_set_contains(states.object, ATSPI_STATE_VISIBLE))
        return;
    Element element;
    element.role = atspi_accessible_get_role(node, &error);
    clear(error);
    element.roleName = takeText(atspi_role_get_name(element.role));
    element.name = takeText(atspi_accessible_get_name(node, &error));
    clear(error);
    element.description = takeText(atspi_accessible_get_description(node, &error));
    clear(error);
    element.focusable = atspi_state_set_contains(states.object, ATSPI_STATE_FOCUSABLE);
    // Asked of the object as it stands: one question, where asking first whether it has actions
    // at all would be two. An object without the interface answers with an error.
    if (!element.focusable) {
        element.actionable = atspi_action_get_n_actions(ATSPI_ACTION(node), &error) > 0;
        clear(error);
    }
    element.trail
        = trail.isEmpty() ? element.roleName : QString(trail + u" > "_s + element.roleName);
    out.append(element);
    if (depth > 40)
        return;
    const gint count = atspi_accessible_get_child_count(node, &error);
    if (clear(error))
        return;
    // A long list's rows past the first few hundred are read alike.
    for (gint i = 0; i < count && i < 300; ++i) {
        Owned<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, &error));
        if (clear(error) || !child.object)
            continue;
        walk(child.object, element.trail, depth + 1, out);
    }
}

// This process's tree as the bus gives it: waits (up to ten seconds) for the application to
// reach the registry. Runs on the helper thread only.
std::optional<QList<Element>> readOwnTree(QString *why)
{
    const bool initialised = startAtspi();
    if (!initialised) {
        *why = u"libatspi did not start"_s;
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        Owned<AtspiAccessible> desktop(atspi_get_desktop(0));
        GError *error = nullptr;
        const gint apps
            = desktop.object ? atspi_accessible_get_child_count(desktop.object, &error) : 0;
        clear(error);
        for (gint a = 0; a < apps; ++a) {
            Owned<AtspiAccessible> app(
                atspi_accessible_get_child_at_index(desktop.object, a, &error));
            if (clear(error) || !app.object)
                continue;
            const guint pid = atspi_accessible_get_process_id(app.object, &error);
            if (clear(error) || pid != guint(getpid()))
                continue;
            // Every answer fresh: the tree changed since the last reading.
            atspi_accessible_set_cache_mask(app.object, ATSPI_CACHE_NONE);
            atspi_accessible_clear_cache(app.object);
            QList<Element> elements;
            const gint windows = atspi_accessible_get_child_count(app.object, &error);
            if (clear(error)) {
                *why = u"this process did not say how many windows it has"_s;
                return std::nullopt;
            }
            for (gint w = 0; w < windows; ++w) {
                Owned<AtspiAccessible> window(
                    atspi_accessible_get_child_at_index(app.object, w, &error));
                if (clear(error) || !window.object)
                    continue;
                walk(window.object, QString(), 0, elements);
            }
            return elements;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            *why = u"this process never reached the accessibility registry"_s;
            return std::nullopt;
        }
        // The bridge registers on its own time; ask again.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Reads the tree on a helper thread while this thread runs the window's events, asleep between
// them (a busy loop here would take the processor from the reader and the bus).
std::optional<QList<Element>> readTreeAside(QString *why)
{
    std::optional<QList<Element>> result;
    QEventLoop loop;
    std::thread reader([&] {
        result = readOwnTree(why);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    return result;
}

// Emphasis, strong or code as Markdown writes it: a screen reader would speak the markers.
bool holdsMarkdown(const QString &name)
{
    static const QRegularExpression markers(
        uR"((^|[\s(])(\*{1,2}|_{1,2})[^\s*_][^*_]*(\*{1,2}|_{1,2})([\s.,;:!?)]|$)|`)"_s);
    return markers.match(name).hasMatch();
}

// The headings the room's widgets and lists mark, with the words they should read.
QStringList markedHeadings(QWidget *room)
{
    QStringList names;
    for (QWidget *widget : room->findChildren<QWidget *>()) {
        if (!Accessibility::isHeading(widget) || !widget->isVisible())
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        names.append(face ? face->text(QAccessible::Name) : QString());
    }
    // The section titles of the painted lists (a day, "Pinned") on screen.
    for (QListView *list : room->findChildren<QListView *>()) {
        const QAbstractItemModel *model = list->model();
        if (!list->isVisible() || !model)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Accessibility::headingRole).toBool()
                && list->visualRect(index).intersects(list->viewport()->rect()))
                names.append(index.data(Qt::DisplayRole).toString());
        }
    }
    return names;
}

QString describe(const Element &e)
{
    return u"%1 \"%2\"%3%4"_s.arg(e.trail, e.name, e.focusable ? u" focusable"_s : QString(),
                                  e.actionable ? u" actionable"_s : QString());
}

// The faults a screen-reader user would meet in one reading.
QStringList faultsOf(const QList<Element> &elements, const QStringList &headings)
{
    QStringList faults;
    for (const Element &e : elements) {
        // A scroll bar says what it is by its role and orientation, in every toolkit; it is never
        // reached with the keyboard.
        const bool namedByRole = e.role == ATSPI_ROLE_SCROLL_BAR && !e.focusable;
        if ((e.focusable || e.actionable)
            && (e.role == ATSPI_ROLE_INVALID || e.role == ATSPI_ROLE_UNKNOWN
                || (e.name.trimmed().isEmpty() && !namedByRole)))
            faults.append(QString(u"no role or no name: "_s + describe(e)));
        if (holdsMarkdown(e.name))
            faults.append(QString(u"Markdown in the name: "_s + describe(e)));
        // A name put together from parts, one of them empty (": tess@example.com").
        static const QRegularExpression emptyPart(uR"(^\s*[:,]|[:,]\s*$)"_s);
        if (emptyPart.match(e.name).hasMatch())
            faults.append(QString(u"a name with an empty part: "_s + describe(e)));
        if (e.role == ATSPI_ROLE_HEADING && e.name.trimmed().isEmpty())
            faults.append(QString(u"a heading without words: "_s + describe(e)));
    }
    for (const QString &heading : headings) {
        const bool read = std::any_of(elements.begin(), elements.end(), [&](const Element &e) {
            return e.role == ATSPI_ROLE_HEADING && e.name == heading;
        });
        if (!read)
            faults.append(u"the heading \"%1\" is not read as a heading"_s.arg(heading));
    }
    return faults;
}

// A text of the string tables as a reader may meet it in English: its placeholders stand for
// any words, letter case aside (a caption set in capitals).
struct KeyedText {
    QString key;
    QRegularExpression english;
    QString translated;
};

// Every keyed text that a view shows and whose translation in `locale` differs from English.
// The keys no view reads are left out: their English words are also the English literals of
// other places (the rail's "Notes", "History").
QList<KeyedText> keyedTexts(InterfaceLocale locale)
{
    static const QStringList notShown = {
        u"app.tagline"_s,
        u"state.transcribing"_s,
        u"refused.excluded_app"_s,
        u"refused.already_running"_s,
        u"room.home"_s,
        u"room.notes"_s,
        u"room.history"_s,
        u"action.sign_in"_s,
        u"action.sign_out"_s,
        u"action.create_account"_s,
        u"account.not_signed_in"_s,
        u"account.unreachable"_s,
        u"home.hero_overline"_s,
        u"home.hero_headline"_s,
        u"home.hero_headline_italic"_s,
        u"home.hero_body"_s,
        u"usage.empty"_s,
        u"usage.footnote"_s,
        u"usage.saved"_s,
    };
    static const QRegularExpression placeholder(uR"(%(?:\d\$)?[@d])"_s);
    QList<KeyedText> texts;
    const QHash<QString, QString> &english = Strings::catalogue(InterfaceLocale::English);
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        const QString translated = Strings::get(it.key(), locale);
        if (notShown.contains(it.key()) || translated == it.value())
            continue;
        QStringList pieces;
        for (const QString &piece : it.value().split(placeholder))
            pieces.append(QRegularExpression::escape(piece));
        texts.append({ it.key(),
                       QRegularExpression(u"^"_s + pieces.join(u"(.+)"_s) + u"$"_s,
                                          QRegularExpression::CaseInsensitiveOption),
                       translated });
    }
    return texts;
}

// The English words of places that say them in every language, which a keyed text happens to
// share: the rail's rooms, the lists named by what they hold, the status line's "hold … to talk",
// the headings and labels of the rooms and pages that speak English only.
bool isEnglishOfItsOwn(const Element &e, const QString &said)
{
    static const std::pair<AtspiRole, QStringList> literals[] = {
        { ATSPI_ROLE_PUSH_BUTTON, { u"Notes"_s, u"History"_s, u"Settings"_s } },
        { ATSPI_ROLE_LIST, { u"Notes"_s, u"History"_s } },
        { ATSPI_ROLE_LIST_ITEM, { u"Words"_s } },
        { ATSPI_ROLE_CHECK_BOX, { u"Notes"_s } },
        // The Style room's tab for notes, one choice of six.
        { ATSPI_ROLE_RADIO_BUTTON, { u"Notes"_s } },
        { ATSPI_ROLE_HEADING,
          { u"Words"_s, u"Hands-free"_s, u"Reset"_s, u"Formatting"_s, u"Voice commands"_s,
            u"Clear"_s } },
        { ATSPI_ROLE_LABEL, { u"hold"_s, u"HISTORY"_s, u"History"_s, u"Nothing"_s, u"Account"_s } },
    };
    return std::any_of(std::begin(literals), std::end(literals), [&](const auto &literal) {
        return literal.first == e.role && literal.second.contains(said);
    });
}

// The keyed texts read in English where the window speaks `locale`.
QStringList untranslated(const QList<Element> &elements, const QList<KeyedText> &texts)
{
    QStringList faults;
    for (const Element &e : elements) {
        // The menus' entries are English words of their own ("Undo", "Bold", "New Note").
        if (e.role == ATSPI_ROLE_MENU_BAR || e.role == ATSPI_ROLE_MENU
            || e.role == ATSPI_ROLE_MENU_ITEM || e.role == ATSPI_ROLE_CHECK_MENU_ITEM
            || e.role == ATSPI_ROLE_RADIO_MENU_ITEM)
            continue;
        for (const QString &said : { e.name, e.description }) {
            if (said.trimmed().isEmpty() || isEnglishOfItsOwn(e, said))
                continue;
            for (const KeyedText &text : texts) {
                if (text.english.match(said.trimmed()).hasMatch())
                    faults.append(u"\"%1\" (%2) is read in English where it says \"%3\": %4"_s.arg(
                        said, text.key, text.translated, describe(e)));
            }
        }
    }
    return faults;
}

// Checks one reading of the window, with the headings `view` marks and the words `rows` read as
// rows of its lists; with `keyed`, no keyed text is read in English where it is translated.
void readAndCheck(QWidget *view, const QStringList &rows = {}, const QList<KeyedText> &keyed = {})
{
    processPendingEvents();
    // For a person looking on: the screen at each reading, kept in the folder named.
    if (const QString shots = qEnvironmentVariable("QUILLORA_WALK_SHOTS"); !shots.isEmpty()) {
        static int shot = 0;
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            u"%1/%2.png"_s.arg(shots).arg(++shot, 3, 10, QLatin1Char('0')));
    }
    const QStringList headings = markedHeadings(view);
    QString why;
    const std::optional<QList<Element>> elements = readTreeAside(&why);
    ASSERT_TRUE(elements) << why.toStdString();
    // The window is read at all: far more than its frame.
    EXPECT_GT(elements->size(), 10);
    QStringList faults = faultsOf(*elements, headings);
    for (const QString &words : rows) {
        const bool read = std::any_of(elements->begin(), elements->end(), [&](const Element &e) {
            return e.role == ATSPI_ROLE_LIST_ITEM && e.name.contains(words);
        });
        if (!read)
            faults.append(u"no row reads \"%1\""_s.arg(words));
    }
    faults += untranslated(*elements, keyed);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The words the seeded rooms' rows are read by.
QStringList seededRows(Room room)
{
    switch (room) {
    case Room::dictionary:
        return { u"Ana Ferreira"_s, u"kubernetes"_s };
    case Room::snippets:
        return { u"my address"_s, u"sign off"_s };
    case Room::notes:
        return { u"Groceries"_s, u"We saw a pelican near the harbour wall."_s };
    case Room::history:
        return { u"invoice"_s, u"Bring the blue folder to the meeting."_s };
    default:
        return {};
    }
}

enum class Shade { light, dark };

// Shows every room of `window`, and in the settings room every page, and hands each to `read`.
void forEveryRoomAndPage(SeededWindow &window,
                         const std::function<void(QWidget *view, Room room)> &read)
{
    for (const Room room : allRooms) {
        SCOPED_TRACE(Rooms::rawValue(room).toStdString());
        RoomView *view = window.show(room);
        ASSERT_NE(view, nullptr);
        read(view, room);
        auto *settings = qobject_cast<SettingsRoomView *>(view);
        if (!settings)
            continue;
        for (const SettingsPage page : allSettingsPages) {
            SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
            ASSERT_TRUE(openSettingsPage(*settings, page));
            read(settings, room);
        }
    }
}

// The wired window in `locale` and `shade`, every room and every settings page read.
void readEveryRoom(InterfaceLocale locale, Shade shade)
{
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(locale);
    // The views rebuild their looks when the look changes: what they are called must survive it.
    Look::apply(shade == Shade::light, Look::options());
    const QList<KeyedText> keyed = keyedTexts(locale);
    forEveryRoomAndPage(window, [&](QWidget *view, Room) { readAndCheck(view, {}, keyed); });
}

} // namespace

// Every room of the window and every settings page, as a screen reader reads them: each object a
// user can reach or press says what it is and what it is called, in words without Markdown, and
// the headings are read as headings.
TEST(AccessibilityX11, EveryRoomReadsInWordsInEnglish)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("EveryRoomReadsInWordsInEnglish");
    readEveryRoom(InterfaceLocale::English, Shade::light);
}

TEST(AccessibilityX11, EveryRoomReadsInWordsInGerman)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("EveryRoomReadsInWordsInGerman");
    readEveryRoom(InterfaceLocale::German, Shade::light);
}

TEST(AccessibilityX11, EveryRoomReadsInWordsInTheDarkLook)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("EveryRoomReadsInWordsInTheDarkLook");
    readEveryRoom(InterfaceLocale::English, Shade::dark);
}

// The dictionary and the snippets with entries: each row is read as one element named by its
// words, and nothing a user reaches goes unnamed.
TEST(AccessibilityX11, WordsRoomsReadTheirRowsByTheirWords)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("WordsRoomsReadTheirRowsByTheirWords");
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(InterfaceLocale::English, true);
    for (const Room room : { Room::dictionary, Room::snippets }) {
        SCOPED_TRACE(Rooms::rawValue(room).toStdString());
        RoomView *view = window.show(room);
        ASSERT_NE(view, nullptr);
        readAndCheck(view, seededRows(room));
    }
}

// The page of other tools as a screen reader reads it: each named tool once, as one sentence
// that holds its state, with no label, status or disabled button of it read again; each step by
// its name alone, its numeral not read beside it.
TEST(AccessibilityX11, TheOtherToolsPageReadsEachToolOnce)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("TheOtherToolsPageReadsEachToolOnce");
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(InterfaceLocale::English);
    auto *settings = qobject_cast<SettingsRoomView *>(window.show(Room::settings));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(openSettingsPage(*settings, SettingsPage::connectors));
    processPendingEvents();
    QString why;
    const std::optional<QList<Element>> elements = readTreeAside(&why);
    ASSERT_TRUE(elements) << why.toStdString();
    const auto saying = [&](const std::function<bool(const Element &)> &says) {
        QStringList found;
        for (const Element &e : *elements) {
            if (says(e))
                found.append(describe(e));
        }
        return found;
    };
    for (const QString &tool : { u"Claude"_s, u"Gemini"_s, u"ChatGPT"_s }) {
        const QStringList read = saying([&](const Element &e) {
            return e.name.contains(tool) || e.description.contains(tool);
        });
        ASSERT_EQ(read.size(), 1) << read.join(u'\n').toStdString();
        EXPECT_TRUE(read.first().contains(u"Connect to "_s + tool + u". Not live yet."_s))
            << read.first().toStdString();
    }
    EXPECT_TRUE(saying([](const Element &e) { return e.name == u"Not live yet"_s; }).isEmpty());
    EXPECT_TRUE(saying([](const Element &e) { return e.name == u"Connect"_s; }).isEmpty());
    for (const int number : { 1, 2, 3 }) {
        const QString numeral = QString::number(number);
        EXPECT_EQ(saying([&](const Element &e) { return e.name == u"Step "_s + numeral; }).size(),
                  1)
            << "step " << number;
        EXPECT_TRUE(saying([&](const Element &e) { return e.name == numeral; }).isEmpty())
            << "the numeral " << number << " is read apart";
    }
}

namespace {

// The visible button of `in` that says one of `texts`.
QAbstractButton *buttonSaying(QWidget *in, const QStringList &texts)
{
    for (QAbstractButton *button : in->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && texts.contains(button->text()))
            return button;
    }
    return nullptr;
}

// A keyed text in German or, where the view does not follow the language, in English: the control
// is found either way, and the reading says which.
QStringList eitherLanguage(QStringView key)
{
    return { Strings::get(key, InterfaceLocale::German),
             Strings::get(key, InterfaceLocale::English) };
}

// Reads the menu or the modal window that `open` brings up, as a screen reader meets it, then
// answers it with `answer` (or closes it).
void readWhatOpens(const char *what, const std::function<void()> &open,
                   const QList<KeyedText> &keyed, const std::function<void(QWidget *)> &answer = {})
{
    SCOPED_TRACE(what);
    bool read = false;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *up = QApplication::activePopupWidget();
        if (!up)
            up = QApplication::activeModalWidget();
        if (!up || !up->isVisible() || read)
            return;
        timer.stop();
        read = true;
        readAndCheck(up, {}, keyed);
        if (answer)
            answer(up);
        else if (auto *dialog = qobject_cast<QDialog *>(up))
            dialog->reject();
        else
            up->close();
    });
    timer.start();
    open();
    EXPECT_TRUE(processEventsUntil([&] { return read; })) << what << " did not open";
    timer.stop();
    processPendingEvents();
}

// Sends a right click's menu request to a row of `list`.
void askForRowMenu(QListView *list, const QModelIndex &index)
{
    const QPoint at = list->visualRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
}

// The first row of `list` whose words hold `words`.
QModelIndex rowHolding(QListView *list, const QString &words)
{
    const QAbstractItemModel *model = list->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString().contains(words)
            || index.data(Qt::AccessibleTextRole).toString().contains(words))
            return index;
    }
    return {};
}

// Shows `room` and finds its list of type `List` and the row of it that holds `words` (an
// invalid index when there is none).
template<typename List>
std::pair<List *, QModelIndex> shownRow(SeededWindow &window, Room room, const QString &words)
{
    RoomView *view = window.show(room);
    List *list = view ? view->findChild<List *>() : nullptr;
    return { list, list ? rowHolding(list, words) : QModelIndex() };
}

// Triggers the entry of a menu that says `text`, and closes the menu.
std::function<void(QWidget *)> choose(const QString &text)
{
    return [text](QWidget *up) {
        auto *menu = qobject_cast<QMenu *>(up);
        ASSERT_NE(menu, nullptr);
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                chosen = action;
        }
        menu->close();
        ASSERT_NE(chosen, nullptr) << "no entry " << text.toStdString();
        chosen->trigger();
    };
}

} // namespace

// The window made in English, its language then changed to German while it runs: every room,
// settings page, sheet, dialog, menu and notice a user meets is read over the bus in German at
// once. No keyed text is read in English where German has its own words, no name carries
// Markdown or an empty part, nothing a user reaches goes unnamed; the rows of notes, dictations,
// words and snippets are read by their words.
TEST(AccessibilityX11, EveryPlaceFollowsAChangeOfLanguageAtOnce)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("EveryPlaceFollowsAChangeOfLanguageAtOnce", 280000);
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(InterfaceLocale::English, true);
    // For a person trying a big dictionary: as many more words as asked for.
    for (int i = 0; i < qEnvironmentVariableIntValue("QUILLORA_WALK_WORDS"); ++i)
        window.app.context->parts().wordsModel.addWord(u"Ortsname %1"_s.arg(i));
    // Every room and page is made while the window speaks English.
    forEveryRoomAndPage(window, [](QWidget *, Room) {});
    window.app.context->parts().interfaceLanguage.setLocale(InterfaceLocale::German);
    const QList<KeyedText> keyed = keyedTexts(InterfaceLocale::German);
    MainWindow *main = window.app.shell->window();
    ASSERT_NE(main, nullptr);
    forEveryRoomAndPage(window, [&](QWidget *view, Room room) {
        // The lists have their rows before they are read.
        const QStringList rows = seededRows(room);
        processEventsUntil([&] {
            const QList<QListView *> lists = view->findChildren<QListView *>();
            return std::all_of(rows.begin(), rows.end(), [&](const QString &words) {
                return std::any_of(lists.begin(), lists.end(), [&](QListView *list) {
                    return rowHolding(list, words).isValid();
                });
            });
        });
        readAndCheck(view, rows, keyed);
    });

    // The menus of the menu bar.
    for (QAction *action : main->menuBar()->actions()) {
        if (!action->menu() || !action->isVisible())
            continue;
        readWhatOpens(
            action->text().toUtf8().constData(), [&] { main->menuBar()->setActiveAction(action); },
            keyed);
    }

    // The notebook: a note's menu, the rename sheet, the notice after a deletion.
    {
        const auto [list, groceries] = shownRow<NoteListView>(window, Room::notes, u"Groceries"_s);
        ASSERT_TRUE(groceries.isValid());
        RoomView *notes = roomOnScreen(main, Room::notes);
        list->setFocus();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(groceries).center());
        readWhatOpens(
            "the note's menu", [&] { askForRowMenu(list, groceries); }, keyed);
        readWhatOpens(
            "the rename sheet", [&] { QTest::keyClick(list, Qt::Key_Return); }, keyed);
        readWhatOpens(
            "the note's menu, deleting", [&] { askForRowMenu(list, groceries); }, keyed,
            choose(u"Delete"_s));
        auto *noticeBar = notes->findChild<NoticeBarView *>();
        ASSERT_NE(noticeBar, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return noticeBar->isVisible(); }))
            << "no notice after the deletion";
        SCOPED_TRACE("the notebook's notice");
        readAndCheck(notes, {}, keyed);
    }

    // The history: its question before clearing, a dictation's menu, the notice after deleting.
    {
        RoomView *history = window.show(Room::history);
        ASSERT_NE(history, nullptr);
        QAbstractButton *erase
            = buttonSaying(history, eitherLanguage(Strings::Key::deleteEverything));
        ASSERT_NE(erase, nullptr);
        readWhatOpens(
            "the question before clearing the history", [&] { erase->click(); }, keyed);
        QListView *list = nullptr;
        for (QListView *candidate : history->findChildren<QListView *>()) {
            if (rowHolding(candidate, u"invoice"_s).isValid())
                list = candidate;
        }
        ASSERT_NE(list, nullptr);
        const QModelIndex invoice = rowHolding(list, u"invoice"_s);
        readWhatOpens(
            "a dictation's menu", [&] { askForRowMenu(list, invoice); }, keyed,
            choose(u"Delete"_s));
        auto *bar = history->findChild<QWidget *>(u"noticeBar"_s);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return bar->isVisible(); }))
            << "no notice after the deletion";
        SCOPED_TRACE("the history's notice");
        readAndCheck(history, {}, keyed);
    }

    // The questions of the settings pages.
    {
        auto *settings = qobject_cast<SettingsRoomView *>(window.show(Room::settings));
        ASSERT_NE(settings, nullptr);
        const std::tuple<SettingsPage, QStringList, const char *> questions[] = {
            { SettingsPage::history, eitherLanguage(Strings::Key::deleteEverything),
              "the question before clearing the history in the settings" },
            { SettingsPage::about,
              { u"Reset onboarding"_s },
              "the question before resetting onboarding" },
        };
        for (const auto &[page, texts, what] : questions) {
            ASSERT_TRUE(openSettingsPage(*settings, page));
            QAbstractButton *button = buttonSaying(settings, texts);
            ASSERT_NE(button, nullptr) << what;
            readWhatOpens(
                what, [button] { button->click(); }, keyed);
        }
    }

    // A word made into a snippet: its row and its fields are read by their words.
    {
        const auto [list, word]
            = shownRow<WordsList>(window, Room::dictionary, u"tess@example.com"_s);
        ASSERT_TRUE(word.isValid());
        RoomView *dictionary = roomOnScreen(main, Room::dictionary);
        const QRect row = list->column(list->visualRect(word));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + 24, row.center().y()));
        QAbstractButton *make = nullptr;
        processEventsUntil([&] {
            make = buttonSaying(dictionary, { u"Make it a snippet"_s });
            return make != nullptr;
        });
        ASSERT_NE(make, nullptr);
        make->click();
        RoomView *snippets = nullptr;
        processEventsUntil([&] {
            snippets = roomOnScreen(main, Room::snippets);
            return snippets != nullptr;
        });
        ASSERT_NE(snippets, nullptr);
        SCOPED_TRACE("a snippet made from a word");
        readAndCheck(snippets, { u"tess@example.com"_s }, keyed);
    }
}
