// Choices made as a screen reader makes them: each Style tab, each appearance of the About page
// and each cue loudness of the sound page chosen by its action over the accessibility bus. The
// choice is made, not only ticked: the room shows the tab, the theme and the setting change, and
// exactly one choice of each row is ticked on the bus.

#include "OwnApplication.h"
#include "Harness.h"

#include "Interface/ThemeStore.h"
#include "Notes/NotesPreferences.h"
#include "Notes/NotesSettings.h"
#include "Style/StyleCategory.h"
#include "Style/StyleRegister.h"
#include "StyleRoom/StyleModel.h"
#include "SettingsRoom/AboutRules.h"
#include "Shell/SettingsPage.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Settings/SettingsSegment.h"
#include "app/Style/StyleRoom.h"

#include <QtCore/QEventLoop>
#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <optional>
#include <thread>

#include <unistd.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

bool cleared(GError *&error)
{
    if (!error)
        return false;
    g_error_free(error);
    error = nullptr;
    return true;
}

QString taken(gchar *text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

// Runs `work` on a helper thread while this thread answers the bus (a question asked over the bus
// from the thread that answers it waits out its time-out).
template<typename Work> auto aside(Work work) -> decltype(work())
{
    std::optional<decltype(work())> result;
    QEventLoop loop;
    std::thread reader([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    return *result;
}

// The objects of this process named one of the given names, as a screen reader finds them on the
// screen, each held with a reference of its own. Runs on the helper thread only.
class BusChoices {
public:
    explicit BusChoices(QStringList names)
        : m_names(std::move(names))
    {
    }
    ~BusChoices()
    {
        for (AtspiAccessible *found : std::as_const(m_found))
            g_object_unref(found);
    }
    BusChoices(const BusChoices &) = delete;
    BusChoices &operator=(const BusChoices &) = delete;

    // Finds them; why not, when not every name was found once.
    QString find()
    {
        const bool initialised = startAtspi();
        if (!initialised)
            return u"libatspi did not start"_s;
        AtspiAccessible *app = ownAccessibleApplication();
        if (!app)
            return u"this process never reached the accessibility registry"_s;
        atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
        atspi_accessible_clear_cache(app);
        collect(app, 0);
        g_object_unref(app);
        for (const QString &name : std::as_const(m_names)) {
            if (m_found.count(name) != 1)
                return u"\"%1\" is on the bus %2 times"_s.arg(name).arg(m_found.count(name));
        }
        return {};
    }

    QStringList actionsOf(const QString &name) const
    {
        QStringList names;
        AtspiAccessible *found = m_found.value(name);
        GError *error = nullptr;
        const gint count = found ? atspi_action_get_n_actions(ATSPI_ACTION(found), &error) : 0;
        if (cleared(error))
            return names;
        for (gint i = 0; i < count; ++i) {
            names.append(taken(atspi_action_get_action_name(ATSPI_ACTION(found), i, &error)));
            cleared(error);
        }
        return names;
    }
    bool perform(const QString &name, int action) const
    {
        AtspiAccessible *found = m_found.value(name);
        GError *error = nullptr;
        const bool done
            = found && atspi_action_do_action(ATSPI_ACTION(found), action, &error) && !error;
        cleared(error);
        return done;
    }
    // The names whose objects are ticked (checked or selected) now.
    QStringList ticked() const
    {
        QStringList names;
        for (auto it = m_found.cbegin(); it != m_found.cend(); ++it) {
            atspi_accessible_clear_cache(it.value());
            AtspiStateSet *states = atspi_accessible_get_state_set(it.value());
            if (!states)
                continue;
            if (atspi_state_set_contains(states, ATSPI_STATE_CHECKED)
                || atspi_state_set_contains(states, ATSPI_STATE_SELECTED))
                names.append(it.key());
            g_object_unref(states);
        }
        return names;
    }
    AtspiRole roleOf(const QString &name) const
    {
        AtspiAccessible *found = m_found.value(name);
        GError *error = nullptr;
        const AtspiRole role
            = found ? atspi_accessible_get_role(found, &error) : ATSPI_ROLE_INVALID;
        cleared(error);
        return role;
    }

private:
    void collect(AtspiAccessible *node, int depth)
    {
        GError *error = nullptr;
        AtspiStateSet *states = atspi_accessible_get_state_set(node);
        const bool shown = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING)
            && atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
        if (states)
            g_object_unref(states);
        // The application itself is not shown; its windows and what they show are.
        if (depth > 0 && !shown)
            return;
        const QString name = taken(atspi_accessible_get_name(node, &error));
        cleared(error);
        if (depth > 0 && m_names.contains(name)) {
            // A choice or a card, never the rail's row or a heading of the same words.
            const AtspiRole role = atspi_accessible_get_role(node, &error);
            cleared(error);
            if (role == ATSPI_ROLE_RADIO_BUTTON || role == ATSPI_ROLE_CHECK_BOX
                || role == ATSPI_ROLE_TOGGLE_BUTTON || role == ATSPI_ROLE_PAGE_TAB
                || role == ATSPI_ROLE_LIST_ITEM)
                m_found.insert(name, static_cast<AtspiAccessible *>(g_object_ref(node)));
        }
        if (depth > 40)
            return;
        const gint count = atspi_accessible_get_child_count(node, &error);
        if (cleared(error))
            return;
        for (gint i = 0; i < count; ++i) {
            AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, &error);
            if (cleared(error) || !child)
                continue;
            collect(child, depth + 1);
            g_object_unref(child);
        }
    }

    QStringList m_names;
    QMultiHash<QString, AtspiAccessible *> m_found;
};

// One row of choices on screen: each choice's name on the bus and what it should bring about.
struct ChoiceRow {
    const char *what;
    QStringList names;
    // Whether the choice at this index is the one in force (the room's tab, the theme, the
    // setting), read from the application.
    std::function<bool(int)> inForce;
    // After a choice is made, what a following choice elsewhere on the screen does to it (the
    // register chosen for the tab shown); none when nothing follows.
    std::function<void(int, BusChoices &)> follow {};
};

// Makes every choice of `row` with every action it offers over the bus, and checks after each
// that it is in force and the only one ticked.
void chooseEachOnTheBus(const ChoiceRow &row, const QStringList &alsoFind = {})
{
    SCOPED_TRACE(row.what);
    processPendingEvents();
    BusChoices bus(row.names + alsoFind);
    const QString why = aside([&] { return bus.find(); });
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    for (const QString &name : row.names) {
        EXPECT_EQ(aside([&] { return bus.roleOf(name); }), ATSPI_ROLE_RADIO_BUTTON)
            << name.toStdString() << " is not read as one choice of several";
    }
    const QStringList actions = aside([&] { return bus.actionsOf(row.names.first()); });
    ASSERT_FALSE(actions.isEmpty()) << "the choices offer no action";
    for (int action = 0; action < actions.size(); ++action) {
        SCOPED_TRACE(actions[action].toStdString());
        // Backwards on the second round, so every action moves the choice.
        for (int n = 0; n < row.names.size(); ++n) {
            const int i = action % 2 == 0 ? n : int(row.names.size()) - 1 - n;
            const QString &name = row.names[i];
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(aside([&] { return bus.perform(name, action); }));
            // The rest of the row would wait in vain as well.
            ASSERT_TRUE(processEventsUntil([&] { return row.inForce(i); }))
                << "ticked, but not made";
            processPendingEvents();
            QStringList ticked;
            for (const QString &each : aside([&] { return bus.ticked(); })) {
                if (row.names.contains(each))
                    ticked.append(each);
            }
            EXPECT_EQ(ticked, QStringList { name }) << "not the one choice ticked";
            if (row.follow)
                row.follow(i, bus);
        }
    }
}

template<typename Page> Page *showPage(SeededWindow &window, SettingsPage page)
{
    auto *settings = qobject_cast<SettingsRoomView *>(window.show(Room::settings));
    if (!settings || !openSettingsPage(*settings, page))
        return nullptr;
    return qobject_cast<Page *>(settings->pageView());
}

QStringList namesOf(const QList<SettingsSegment *> &segments)
{
    QStringList names;
    for (const SettingsSegment *segment : segments)
        names.append(segment->accessibleName());
    return names;
}

void chooseEverythingOnTheBus(InterfaceLocale locale)
{
    ASSERT_TRUE(bridgeIsOn()) << "the accessibility bridge is not on";
    SeededWindow window(locale);
    AppContext &app = *window.app.context;

    // The Style room's tabs; after each, a register chosen by its card's action is the shown
    // tab's register.
    {
        auto *room = qobject_cast<StyleRoom *>(window.show(Room::style));
        ASSERT_NE(room, nullptr);
        QStringList tabs;
        QList<QAbstractButton *> buttons;
        for (const StyleCategory category : StyleCategories::allCases) {
            tabs.append(title(category));
            QAbstractButton *button = nullptr;
            for (QAbstractButton *candidate : room->findChildren<QAbstractButton *>()) {
                if (candidate->isCheckable() && candidate->accessibleName() == tabs.last())
                    button = candidate;
            }
            ASSERT_NE(button, nullptr) << tabs.last().toStdString();
            buttons.append(button);
        }
        QStringList cards;
        for (RegisterCard *card : room->cards())
            cards.append(card->accessibleName());
        StyleModel &style = app.parts().styleModel;
        const auto category = [](int i) { return StyleCategories::allCases[size_t(i)]; };
        chooseEachOnTheBus(
            { "the Style room's tabs", tabs,
              [&](int i) {
                  const int checked = int(std::count_if(buttons.begin(), buttons.end(),
                                                        [](auto *b) { return b->isChecked(); }));
                  return room->tab() == category(i) && buttons[i]->isChecked() && checked == 1;
              },
              [&](int i, BusChoices &bus) {
                  // Another register than the tab's, chosen by its card.
                  const StyleRegister before = style.settings().registerFor(category(i));
                  const auto &registers = StyleRegisters::allCases;
                  const auto at = std::find(registers.begin(), registers.end(), before);
                  const size_t next = (size_t(at - registers.begin()) + 1) % registers.size();
                  const StyleRegister wanted = registers[next];
                  ASSERT_TRUE(aside([&] { return bus.perform(cards[int(next)], 0); }));
                  EXPECT_TRUE(processEventsUntil([&] {
                      return style.settings().registerFor(category(i)) == wanted;
                  })) << "the register went to another tab than the one shown";
                  EXPECT_TRUE(room->cards()[int(next)]->isSelected());
              } },
            cards);
    }

    // About ▸ Appearance.
    {
        auto *about = showPage<AboutSettingsPage>(window, SettingsPage::about);
        ASSERT_NE(about, nullptr);
        ThemeStore &themes = app.parts().themes;
        chooseEachOnTheBus(
            { "the appearances", namesOf(about->appearance()->segments()), [&](int i) {
                 const QList<SettingsSegment *> segments = about->appearance()->segments();
                 const int current = int(std::count_if(segments.begin(), segments.end(),
                                                       [](auto *s) { return s->isCurrent(); }));
                 return themes.theme() == AboutRules::themes[size_t(i)] && segments[i]->isCurrent()
                     && current == 1;
             } });
    }

    // Microphone & sound ▸ the cues' loudness.
    {
        auto *sound = showPage<SoundSettingsView>(window, SettingsPage::sound);
        ASSERT_NE(sound, nullptr);
        NotesPreferences &notes = app.parts().notesPreferences;
        const QList<CueLoudness> loudnesses = CueLoudnesses::allCases();
        chooseEachOnTheBus(
            { "the cues' loudness", namesOf(sound->loudness()->segments()), [&](int i) {
                 return notes.settings().cueLoudness == loudnesses[i]
                     && sound->loudness()->segments()[i]->isCurrent();
             } });
    }
}

} // namespace

TEST(AccessibilityX11, EveryChoiceIsMadeByItsActionInEnglish)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("EveryChoiceIsMadeByItsActionInEnglish");
    chooseEverythingOnTheBus(InterfaceLocale::English);
}

TEST(AccessibilityX11, EveryChoiceIsMadeByItsActionInGerman)
{
    if (!onTheAccessibilityBus())
        return runOnTheAccessibilityBus("EveryChoiceIsMadeByItsActionInGerman");
    chooseEverythingOnTheBus(InterfaceLocale::German);
}
