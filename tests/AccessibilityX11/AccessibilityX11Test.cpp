// What a screen reader reads of the main window. The wired window runs on a private desktop with
// the accessibility bus; in each room this process's own accessibility tree is read over the bus
// as a screen reader reads it, from a helper thread, while the window's thread keeps answering
// (a question asked over the bus from the thread that has to answer it waits out its timeout).

#include "Harness.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "Shell/SettingsPage.h"

#include <QtCore/QEventLoop>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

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
    static const bool initialised = [] {
        if (atspi_init() < 0)
            return false;
        // The library gives up on an answer after 0.8 s. This process answers from its own main
        // thread, which under the sanitizers on a loaded machine can take longer: an answer given
        // up on would read as a window with nothing in it.
        atspi_set_timeout(20000, 20000);
        return true;
    }();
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

// Checks one reading of the window, with the headings `view` marks and the words `rows` read as
// rows of its lists.
void readAndCheck(QWidget *view, const QStringList &rows = {})
{
    processPendingEvents();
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
    default:
        return {};
    }
}

enum class Shade { light, dark };

// The wired window in `locale` and `shade`, every room and every settings page read.
void readEveryRoom(InterfaceLocale locale, Shade shade)
{
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(locale);
    // The views rebuild their looks when the look changes: what they are called must survive it.
    Look::apply(shade == Shade::light, Look::options());
    for (const Room room : allRooms) {
        SCOPED_TRACE(Rooms::rawValue(room).toStdString());
        RoomView *view = window.show(room);
        ASSERT_NE(view, nullptr);
        readAndCheck(view);
        auto *settings = qobject_cast<SettingsRoomView *>(view);
        if (!settings)
            continue;
        for (const SettingsPage page : allSettingsPages) {
            SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
            ASSERT_TRUE(openSettingsPage(*settings, page));
            readAndCheck(settings);
        }
    }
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
