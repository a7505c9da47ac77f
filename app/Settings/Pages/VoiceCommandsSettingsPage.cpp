/*
 * Builds the settings page for spoken commands and keeps it in step with a CommandPreferences
 * object. The page holds no settings of its own: a control's handler copies the current settings,
 * changes one field and hands the whole copy back through setSettings. The screen follows in the
 * other direction, as the settingsChanged and lastWriteErrorChanged signals both lead to
 * refresh(), which fills the controls with their signals blocked so that showing a value doesn't
 * save it again. The constructor has to create the widgets before its first refresh(), because
 * that call uses most of them without null checks.
 */
#include "app/Settings/Pages/VoiceCommandsSettingsPage.h"

#include "Commands/CommandPreferences.h"
#include "Commands/CommandVocabulary.h"
#include "Commands/VoiceCommand.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Settings/Pages/PageBlocks.h"
#include "app/Settings/SettingsIndexView.h"
#include "SettingsRoom/VoiceCommandRules.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

namespace Quillora {

using namespace Qt::StringLiterals;

namespace {

// The title serves both as the visible text and as the accessible name. The box has no parent yet;
// the layout it is added to gives it one, and with that an owner.
QCheckBox *titledSwitch(const QString &title)
{
    auto *box = new QCheckBox(title);
    KitStyle::makeSwitch(*box);
    box->setAccessibleName(title);
    return box;
}

QLabel *sectionTitle(const QString &text)
{
    return new TokenLabel(text, style::TypeStyle::Title, style::surface().textPrimary);
}

// The new column becomes a child of `sections`, so the caller fills it but must not delete it.
// Widgets inside a section sit 12 apart, while the gap between sections comes from the outer
// layout's own spacing.
QVBoxLayout *section(QVBoxLayout *sections)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    sections->addLayout(column);
    return column;
}

} // namespace

// The stepper keeps no number: it shows what setSeconds gives it and reports presses as a
// direction through stepped(). The label stays empty until the first setSeconds call.
DelayStepper::DelayStepper(QWidget *parent)
    : QWidget(parent)
    , m_label(new TokenLabel(QString(), style::TypeStyle::Mono, style::surface().textPrimary))
    , m_down(new TextButton(u"−"_s, TextButton::secondary()))
    , m_up(new TextButton(u"+"_s, TextButton::secondary()))
{
    // The stepper itself takes the keyboard focus and both buttons refuse it, so Tab stops here
    // once and the arrow keys arrive at keyPressEvent whichever button was last clicked.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(u"Wait before pressing"_s);
    m_down->setAccessibleName(u"Wait less"_s);
    m_up->setAccessibleName(u"Wait longer"_s);
    m_down->setFocusPolicy(Qt::NoFocus);
    m_up->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_label);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    connect(m_down, &QAbstractButton::clicked, this, [this] { Q_EMIT stepped(-1); });
    connect(m_up, &QAbstractButton::clicked, this, [this] { Q_EMIT stepped(+1); });
}

void DelayStepper::setSeconds(double seconds)
{
    m_label->setText(VoiceCommandRules::delayLabel(seconds));
    // The description carries the same text as the label, so assistive technology gets the current
    // wait from the focused stepper and not only the fixed name.
    setAccessibleDescription(m_label->text());
}

// Right counts as Up and Left as Down. A handled key returns before the base class sees it, so it
// stays accepted and doesn't travel on to the parent; other keys go to QWidget, which lets them
// pass upwards.
void DelayStepper::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Right) {
        Q_EMIT stepped(+1);
        return;
    }
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Left) {
        Q_EMIT stepped(-1);
        return;
    }
    QWidget::keyPressEvent(event);
}

// `preferences` is kept by reference and used by the handlers for as long as the page lives, so it
// must outlive the page. `appLists` is needed only while the constructor runs.
VoiceCommandsSettingsPage::VoiceCommandsSettingsPage(CommandPreferences &preferences,
                                                     AppListFactory appLists, QWidget *parent)
    : SettingsPageView(SettingsPage::voiceCommands, parent)
    , m_preferences(preferences)
{
    // With 16 of margin on both sides, the widest card leaves 600 − 32 = 568 for content, which
    // holds the notes at 496 and the phrase rows at 520.
    setMaximumWidth(600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new Ground(Ground::Kind::Card, 12);
    outer->addWidget(card);
    // The stretch takes up spare height, so the card stays at the top and doesn't grow with the
    // window.
    outer->addStretch(1);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    column->addWidget(makeSectionHeading(u"Voice commands"_s));
    m_enabled = titledSwitch(u"Run commands at the end of a dictation"_s);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        // The settings are read at the moment of the toggle, not when the page was built, so a
        // change made elsewhere in the meantime isn't overwritten by an old copy.
        CommandSettings settings = m_preferences.settings();
        settings.isEnabled = on;
        m_preferences.setSettings(settings);
    });
    column->addWidget(m_enabled);
    column->addLayout(PageBlocks::note(
        u"Say \"press enter\" at the end and Quillora presses Return instead of typing the words. "
        u"Only the end of what you said is ever read as a command."_s,
        style::TypeStyle::Secondary, style::surface().textQuiet, 496));
    // This note starts empty and hands its label back through m_error, which refresh() fills and
    // shows only while there is a write error.
    column->addLayout(PageBlocks::note(QString(), style::TypeStyle::Secondary,
                                       style::surface().textQuiet, 496, &m_error));

    // One widget holds everything below the main switch, so refresh() can hide or show all the
    // sections with a single call.
    m_sections = new QWidget;
    auto *sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 8, 0, 0);
    sections->setSpacing(24);
    column->addWidget(m_sections);

    // With no factory the result is an empty AppList: a null view and an empty refresh function.
    // That is why the view is tested before it is added and the function before it is called.
    const auto makeList
        = [&](std::function<QSet<QString>()> get, std::function<void(const QSet<QString> &)> set,
              const QString &prompt) -> AppList {
        if (!appLists)
            return {};
        return appLists(std::move(get), std::move(set), prompt);
    };

    // Never in these apps.
    QVBoxLayout *blocked = section(sections);
    blocked->addWidget(sectionTitle(u"Never in these apps"_s));
    blocked->addLayout(PageBlocks::note(
        u"Commands run everywhere else you dictate. Terminals start on this list because a stray "
        u"Return there runs a command line rather than sending a message — take them off if that "
        u"is what you want."_s,
        style::TypeStyle::Secondary, style::surface().textQuiet, 496));
    m_blocked = makeList([this] { return m_preferences.settings().scope.blocked; },
                         [this](const QSet<QString> &ids) {
                             CommandSettings settings = m_preferences.settings();
                             settings.scope.blocked = ids;
                             m_preferences.setSettings(settings);
                         },
                         u"Block an app"_s);
    if (m_blocked.view)
        blocked->addWidget(m_blocked.view);

    // Apps where Return sends a message.
    QVBoxLayout *chat = section(sections);
    chat->addWidget(sectionTitle(u"Apps where Return sends a message"_s));
    chat->addLayout(PageBlocks::note(
        u"In these, \"new line\" presses Shift-Return so it breaks the line instead of sending. "
        u"Everywhere else it presses Return."_s,
        style::TypeStyle::Secondary, style::surface().textQuiet, 496));
    m_chat = makeList([this] { return m_preferences.settings().chatAppBundleIDs; },
                      [this](const QSet<QString> &ids) {
                          CommandSettings settings = m_preferences.settings();
                          settings.chatAppBundleIDs = ids;
                          m_preferences.setSettings(settings);
                      },
                      u"Add"_s);
    if (m_chat.view)
        chat->addWidget(m_chat.view);

    // What to say.
    QVBoxLayout *phrases = section(sections);
    phrases->addWidget(sectionTitle(u"What to say"_s));
    m_phrases = new QVBoxLayout;
    m_phrases->setSpacing(8);
    phrases->addLayout(m_phrases);
    m_restore = new TextButton(u"Restore the default phrases"_s,
                               TextButton::quiet(style::TypeStyle::Secondary));
    m_restore->setAccessibleName(m_restore->text());
    connect(m_restore, &QAbstractButton::clicked, this, [this] { restoreDefaultPhrases(); });
    // The alignment keeps the button at its natural width; without it the column would stretch it
    // across the card.
    phrases->addWidget(m_restore, 0, Qt::AlignLeading);

    // Advanced (no title on screen).
    QVBoxLayout *advanced = section(sections);
    m_context = titledSwitch(u"Require at least two other words before a command"_s);
    connect(m_context, &QCheckBox::toggled, this, [this](bool on) {
        CommandSettings settings = m_preferences.settings();
        settings.requiresMinimumContext = on;
        m_preferences.setSettings(settings);
    });
    advanced->addWidget(m_context);
    advanced->addLayout(PageBlocks::note(u"On, a one-word dictation that happens to end in a "
                                         u"command word is typed out rather than eaten."_s,
                                         style::TypeStyle::Secondary, style::surface().textQuiet,
                                         496));
    auto *wait = new QHBoxLayout;
    wait->setSpacing(12);
    wait->addWidget(new TokenLabel(u"Wait before pressing"_s, style::TypeStyle::Body,
                                   style::surface().textBody));
    m_stepper = new DelayStepper;
    connect(m_stepper, &DelayStepper::stepped, this,
            [this](int direction) { stepDelay(direction); });
    wait->addWidget(m_stepper);
    wait->addStretch(1);
    advanced->addLayout(wait);

    // These connections come after the widgets are built, since refresh() touches nearly all of
    // them. Having the page as context ends them when the page is destroyed.
    connect(&m_preferences, &CommandPreferences::settingsChanged, this, [this] { refresh(); });
    connect(&m_preferences, &CommandPreferences::lastWriteErrorChanged, this,
            [this] { refresh(); });
    refresh();
    // Set after the first refresh(), so that call skips the two app lists and later ones redraw
    // them.
    m_listsFollow = true;
}

QStringList VoiceCommandsSettingsPage::phraseTexts() const
{
    return m_phraseTexts;
}

// `direction` is −1 or +1; the size of the step and the resulting delay are decided by
// VoiceCommandRules::step. The stepper's text isn't touched here but changes when refresh() next
// runs.
void VoiceCommandsSettingsPage::stepDelay(int direction)
{
    CommandSettings settings = m_preferences.settings();
    settings.settleDelay = VoiceCommandRules::step(settings.settleDelay, direction);
    m_preferences.setSettings(settings);
}

// Replaces the whole vocabulary, including which phrases are switched on, and leaves the other
// settings, such as the app lists and the delay, as they are.
void VoiceCommandsSettingsPage::restoreDefaultPhrases()
{
    CommandSettings settings = m_preferences.settings();
    settings.vocabulary = CommandVocabulary::defaultVocabulary();
    m_preferences.setSettings(settings);
}

// Copies the settings to the screen and writes nothing back. It can run at any time after
// construction and any number of times.
void VoiceCommandsSettingsPage::refresh()
{
    const CommandSettings &settings = m_preferences.settings();
    {
        // Without the blocker, setChecked would emit toggled and the handler would save the value
        // just read. The braces end the block at once, so the user's next click is heard again.
        const QSignalBlocker quiet(m_enabled);
        m_enabled->setChecked(settings.isEnabled);
    }
    const std::optional<QString> &error = m_preferences.lastWriteError();
    m_error->setText(error ? u"That setting could not be saved — "_s + *error : QString());
    m_error->setVisible(error.has_value());
    // Switching commands off only hides the sections; the lists, phrases and delay in the settings
    // stay as they were.
    m_sections->setVisible(settings.isEnabled);
    // The lists draw themselves when they are made and shown; after that they follow the
    // settings from here (a removal, or a change made elsewhere).
    if (m_listsFollow && m_blocked.refresh)
        m_blocked.refresh();
    if (m_listsFollow && m_chat.refresh)
        m_chat.refresh();
    rebuildPhrases();
    {
        const QSignalBlocker quiet(m_context);
        m_context->setChecked(settings.requiresMinimumContext);
    }
    m_stepper->setSeconds(settings.settleDelay);
}

// Works in two stages: rows are remade only if the quoted phrases or their order differ from those
// on screen, then the boxes are set in either case. Switching one phrase off leaves the texts
// equal, so the rows, and the keyboard focus in them, survive.
void VoiceCommandsSettingsPage::rebuildPhrases()
{
    const QList<CommandPhrase> &entries = m_preferences.settings().vocabulary.entries;
    QStringList texts;
    for (const CommandPhrase &entry : entries)
        texts << u'"' + entry.phrase + u'"';
    if (texts != m_phraseTexts) {
        // The list changes length or wording only by a restore (or a file read); rows are made
        // anew then, so a row never addresses a position that is gone.
        for (QWidget *row : std::as_const(m_phraseRows)) {
            // Deletion waits for the event loop, so a box still delivering its signal isn't
            // destroyed beneath it. Until then the old row remains in the layout, and hiding it
            // keeps it from taking up space beside the new ones.
            row->hide();
            row->deleteLater();
        }
        m_phraseRows.clear();
        m_phraseBoxes.clear();
        m_phraseTexts = texts;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            auto *row = new QWidget;
            row->setMaximumWidth(520);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(12);
            auto *box = new QCheckBox;
            box->setAccessibleName(entries[i].phrase);
            // The row's position is captured by value and tested against the settings as they are
            // at the click. If the list has shrunk from three phrases to two, a toggle from the
            // row at index 2 does nothing.
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
                CommandSettings settings = m_preferences.settings();
                if (i >= settings.vocabulary.entries.size())
                    return;
                settings.vocabulary.entries[i].isEnabled = on;
                m_preferences.setSettings(settings);
            });
            layout->addWidget(box);
            layout->addWidget(
                new TokenLabel(texts[i], style::TypeStyle::Body, style::surface().textBody));
            // The stretch pushes the command's label to the right edge of the row, and the 16
            // after it remains as the least gap when a long phrase uses up the stretch.
            layout->addStretch(1);
            layout->addSpacing(16);
            layout->addWidget(new TokenLabel(hudLabel(entries[i].command),
                                             style::TypeStyle::Secondary,
                                             style::surface().textQuiet));
            m_phrases->addWidget(row);
            m_phraseRows << row;
            m_phraseBoxes << box;
        }
    }
    // New boxes start unchecked and get their state here, just like those that were kept. Their
    // handlers are already connected, so without the blocker filling in the list would save the
    // settings for each enabled phrase.
    for (qsizetype i = 0; i < entries.size() && i < m_phraseBoxes.size(); ++i) {
        const QSignalBlocker quiet(m_phraseBoxes[i]);
        m_phraseBoxes[i]->setChecked(entries[i].isEnabled);
    }
}

} // namespace Quillora

#include "moc_VoiceCommandsSettingsPage.cpp"
