// What a screen reader reads of the main window. The wired window runs on a private desktop with
// the accessibility bus; in each room this process's own accessibility tree is read over the bus
// as a screen reader reads it, from a helper thread, while the window's thread keeps answering
// (a question asked over the bus from the thread that has to answer it waits out its timeout).

#include "DesktopSession.h"

#include "support/RunTask.h"
#include "support/WiredWindow.h"

#include "fake/FakePlatform.h"
#include "History/HistoryService.h"
#include "History/SyncHistoryStore.h"
#include "app/Kit/Accessibility.h"
#include "Shell/Room.h"
#include "Interface/InterfaceLanguage.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/RoomView.h"
#include "Shell/SettingsPage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QAccessible>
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

constexpr char childFlag[] = "QUILLORA_ACCESSIBILITY_CHILD";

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
    static const bool initialised = atspi_init() >= 0;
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
            clear(error);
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

void seedNotes(const QString &home)
{
    const QString folder = home + u"/Documents/Quillora Notes"_s;
    QDir().mkpath(folder);
    const std::pair<QString, QString> notes[] = {
        { u"Groceries.md"_s, u"Groceries\n\nMilk, eggs and bread for the weekend.\n"_s },
        { u"Call the plumber.md"_s, u"Call the plumber\n\nThe boiler makes a noise again.\n"_s },
    };
    for (const auto &[name, text] : notes) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
}

void seedHistory(HistoryService &service)
{
    SyncHistoryStore store(*runTask(service.store()));
    const QDateTime now = QDateTime::currentDateTime();
    const QString texts[]
        = { u"Send the invoice to Ana before Friday."_s, u"Book a table for four at eight."_s,
            u"Remind me to water the plants."_s };
    int i = 0;
    for (const QString &text : texts) {
        store.insert(Dictation { QUuid::createUuid(), text, text, now.addSecs(-600 * ++i),
                                 u"Mail"_s, std::nullopt, false });
    }
}

RoomView *roomOnScreen(MainWindow *window, Room room)
{
    if (!window)
        return nullptr;
    for (RoomView *view : window->findChildren<RoomView *>()) {
        if (view->room() == room && view->isVisible())
            return view;
    }
    return nullptr;
}

// Checks one reading of the window, with the headings `view` marks.
void readAndCheck(QWidget *view)
{
    processPendingEvents();
    const QStringList headings = markedHeadings(view);
    QString why;
    const std::optional<QList<Element>> elements = readTreeAside(&why);
    ASSERT_TRUE(elements) << why.toStdString();
    // The window is read at all: far more than its frame.
    EXPECT_GT(elements->size(), 10);
    const QStringList faults = faultsOf(*elements, headings);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The wired window in `locale`, every room read, and with `withPages` every settings page.
void readEveryRoom(InterfaceLocale locale, bool withPages)
{
    // The bridge turns on once it has reached the accessibility bus.
    ASSERT_TRUE(processEventsUntil([] { return QAccessible::isActive(); }))
        << "the accessibility bridge is not on";
    seedNotes(QDir::homePath());
    FakePlatform fakes;
    WiredWindow app(fakes.platform());
    app.context->interfaceLanguage().setLocale(locale);
    seedHistory(*app.context->history());
    ReadinessStore &readiness = app.context->readiness();
    readiness.progress().hasCompletedOnboarding = true;
    readiness.save();
    readiness.setStep(OnboardingStep::allSet);
    app.shell->present();

    for (const Room room : allRooms) {
        SCOPED_TRACE(Rooms::rawValue(room).toStdString());
        app.shell->presentRoom(room);
        RoomView *view = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            view = roomOnScreen(app.shell->window(), room);
            return view != nullptr;
        }));
        readAndCheck(view);
        auto *settings = qobject_cast<SettingsRoomView *>(view);
        if (!settings || !withPages)
            continue;
        for (const SettingsPage page : allSettingsPages) {
            SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
            settings->route().open(page);
            ASSERT_TRUE(processEventsUntil([&] {
                SettingsPageView *shown = settings->pageView();
                return shown && shown->page() == page && shown->isVisible();
            }));
            readAndCheck(settings);
        }
    }
}

// Runs `test` again as a child of a private desktop with the accessibility bus: the toolkit's
// accessibility bridge only starts with a bus present when the program starts.
void runOnTheAccessibilityBus(const char *test)
{
    DesktopSession session;
    for (const QString &why : { session.startDisplay(), session.startAccessibilityBus() })
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    QProcessEnvironment environment = session.environment();
    environment.insert(QString::fromLatin1(childFlag), u"1"_s);
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    // The reader's library takes its replies on the default main context; without GLib's
    // dispatcher the window's thread never runs that context beside the reader.
    environment.insert(u"QT_NO_GLIB"_s, u"1"_s);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                { QString(u"--gtest_filter=AccessibilityX11."_s + QString::fromLatin1(test)) });
    ASSERT_TRUE(child.waitForFinished(100000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[       OK ]")) << output.toStdString();
}

bool onTheAccessibilityBus()
{
    return !qEnvironmentVariableIsEmpty(childFlag);
}

} // namespace

// Every room of the window and every settings page, as a screen reader reads them: each object a
// user can reach or press says what it is and what it is called, in words without Markdown, and
// the headings are read as headings.
TEST(AccessibilityX11, EveryRoomReadsInWordsInEnglish)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("EveryRoomReadsInWordsInEnglish");
    readEveryRoom(InterfaceLocale::English, true);
}

TEST(AccessibilityX11, EveryRoomReadsInWordsInGerman)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("EveryRoomReadsInWordsInGerman");
    // The rooms again in German; the settings pages are read once, in English, to keep it short.
    readEveryRoom(InterfaceLocale::German, false);
}
