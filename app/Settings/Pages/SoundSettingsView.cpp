/*
 * Edits the recording device, the start and stop cue and the pill without keeping a copy of these
 * settings. A control's handler writes its change to the notes preferences or to the readiness
 * store's progress, then refresh reads everything back and sets the widgets from it. Changes made
 * elsewhere arrive as signals and take the same way through refresh, or through refreshPicker when
 * only the devices changed. Because the widgets are set from code as well as by the user, the
 * refreshes block the switches' and the picker's signals.
 */
#include "app/Settings/Pages/SoundSettingsView.h"

#include "app/Shell/DesktopActions.h"

#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "Notes/NotesPreferences.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Settings/Pages/PageBlocks.h"
#include "app/Settings/SettingsSegment.h"
#include "SettingsRoom/SoundRules.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>

namespace Quillora {

using namespace Qt::StringLiterals;

namespace {

// A row of a settings card: the title over its detail, and a control at the trailing end. One
// accessible group, named by its title.
QWidget *controlRow(const QString &title, const QString &detail, QWidget *control)
{
    auto *row = new QWidget;
    row->setAccessibleName(title);
    row->setAccessibleDescription(detail);
    row->setMinimumHeight(56);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TokenLabel(title, style::TypeStyle::Body, style::surface().textPrimary));
    auto *hint = new TokenLabel(detail, style::TypeStyle::Secondary, style::surface().textQuiet);
    hint->setWordWrap(true);
    PageBlocks::keepWrappedHeight(hint);
    texts->addWidget(hint);
    // The texts take the spare width and wrap within it; the control keeps its own width at the
    // trailing end.
    layout->addLayout(texts, 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QCheckBox *makeSwitch(const QString &name)
{
    // Made without a parent; it gets one when controlRow puts it in a layout.
    auto *box = new QCheckBox;
    KitStyle::makeSwitch(*box);
    box->setAccessibleName(name);
    return box;
}

} // namespace

void MicrophonePicker::showPopup()
{
    // Sent before the list opens, so the slot can refill the entries and the popup already shows
    // them.
    Q_EMIT aboutToShowPopup();
    QComboBox::showPopup();
}

QSize MicrophonePicker::sizeHint() const
{
    // With AdjustToContents the hint grows with the longest device name. Capped here, a hint of
    // 400 under a maximum width of 260 becomes 260, and the layout does not reserve room the
    // picker cannot use.
    return QComboBox::sizeHint().boundedTo(maximumSize());
}

QSize MicrophonePicker::minimumSizeHint() const
{
    // The minimum hint gets the same cap, or a long name could still force the row wider than the
    // picker may be.
    return QComboBox::minimumSizeHint().boundedTo(maximumSize());
}

SoundSettingsView::SoundSettingsView(Models models, QWidget *parent)
    : SettingsPageView(SettingsPage::sound, parent)
    , m_models(std::move(models))
{
    // A device plugged in or chosen elsewhere shows at once.
    connect(&m_models.desktop, &DesktopActions::inputDevicesChanged, this,
            [this] { refreshPicker(); });
    setMaximumWidth(600);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(32);

    // The microphone.
    QVBoxLayout *microphone = PageBlocks::block(page, u"The microphone"_s);
    m_picker = new MicrophonePicker;
    m_picker->setAccessibleName(u"Record from"_s);
    m_picker->setMaximumWidth(260);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is sent only for a choice by the user, unlike currentIndexChanged, so filling the
    // list from code never stores a microphone.
    connect(m_picker, &QComboBox::activated, this, [this](int index) { pickerChosen(index); });
    connect(m_picker, &MicrophonePicker::aboutToShowPopup, this, [this] { refreshPicker(); });
    auto *micCard = new RowCard;
    micCard->addRow(controlRow(
        u"Record from"_s,
        u"Quillora uses this microphone even when the system picks a different one."_s, m_picker));
    microphone->addWidget(micCard);
    // The footnote starts with the wording for a microphone that is present. The label is handed
    // back through m_footnote, and refreshPicker rewrites it once the devices are known.
    microphone->addLayout(PageBlocks::note(SoundRules::microphoneFootnote(false),
                                           style::TypeStyle::Secondary, style::surface().textQuiet,
                                           576, &m_footnote));

    // The cue.
    QVBoxLayout *cue = PageBlocks::block(page, u"The cue"_s);
    m_cues = makeSwitch(u"Play a cue when I start and stop"_s);
    // toggled is also sent when code changes the switch, which is why refresh blocks signals
    // around setChecked.
    connect(m_cues, &QCheckBox::toggled, this, [this](bool on) {
        // The whole settings value is read, changed in one field and written back, so the other
        // settings keep what they hold now.
        NotesSettings settings = m_models.notes.settings();
        settings.playsDictationCues = on;
        m_models.notes.setSettings(settings);
        refresh();
    });
    QList<SettingsSegment *> segments;
    const QList<CueLoudness> loudnesses = CueLoudnesses::allCases();
    // One segment for each loudness, in the order of allCases(). refresh relies on that order to
    // match segments to loudnesses by index.
    for (const CueLoudness loudness : loudnesses) {
        auto *segment = new SettingsSegment(CueLoudnesses::title(loudness), false);
        connect(segment, &QAbstractButton::clicked, this,
                [this, loudness] { chooseLoudness(loudness); });
        segments << segment;
    }
    m_loudness = new SettingsSegmentTrack(u"Cue loudness"_s, segments);
    connect(m_loudness, &SettingsSegmentTrack::stepped, this, [this](int delta) {
        const QList<CueLoudness> all = CueLoudnesses::allCases();
        const qsizetype at = all.indexOf(m_models.notes.settings().cueLoudness);
        // Steps stop at the ends and do not wrap. With three loudnesses, +1 from index 2 gives 3,
        // is clamped to 2 and equals `at`, so nothing is stored and no cue is played. The list
        // must not be empty, or the upper bound would fall below the lower.
        const qsizetype next = std::clamp<qsizetype>(at + delta, 0, all.size() - 1);
        if (next != at)
            chooseLoudness(all[next]);
    });
    m_play = new TextButton(u"Play"_s, TextButton::quiet(style::TypeStyle::Secondary));
    m_play->setAccessibleName(u"Play the cue"_s);
    // The loudness is read at the press, so the button plays the setting as it is then.
    connect(m_play, &QAbstractButton::clicked, this,
            [this] { m_models.desktop.previewCue(m_models.notes.settings().cueLoudness); });
    // Holds the segments and the play button in one widget, so that refresh can disable and dim
    // them together.
    m_loudnessControl = new QWidget;
    auto *loudnessRow = new QHBoxLayout(m_loudnessControl);
    loudnessRow->setContentsMargins(0, 0, 0, 0);
    loudnessRow->setSpacing(12);
    loudnessRow->addWidget(m_loudness);
    loudnessRow->addWidget(m_play);
    // refresh casts the widget's effect back to this type without a check; a different effect set
    // here would break that cast.
    auto *dim = new QGraphicsOpacityEffect(m_loudnessControl);
    dim->setOpacity(1.0);
    m_loudnessControl->setGraphicsEffect(dim);
    auto *cueCard = new RowCard;
    cueCard->addRow(controlRow(u"Play a cue when I start and stop"_s,
                               u"A rising tone as the microphone opens, a falling one as it "
                               u"closes."_s,
                               m_cues));
    cueCard->addRow(controlRow(u"Loudness"_s, u"Normal is the tone Quillora has always played."_s,
                               m_loudnessControl));
    cue->addWidget(cueCard);
    cue->addLayout(PageBlocks::note(
        u"It does not go louder than Normal. The microphone is already open when the start cue "
        u"plays, and a louder one would be recorded and typed into whatever you are dictating "
        u"into."_s,
        style::TypeStyle::Secondary, style::surface().textQuiet, 576));

    // The pill.
    QVBoxLayout *pill = PageBlocks::block(page, u"The pill"_s);
    m_pill = makeSwitch(u"Show the pill on screen"_s);
    connect(m_pill, &QCheckBox::toggled, this, [this](bool on) {
        // Written and saved only on a real change, so a switch that already agrees with the store
        // causes no save.
        if (m_models.readiness.progress().showsDock != on) {
            m_models.readiness.progress().showsDock = on;
            m_models.readiness.save();
        }
        refresh();
    });
    auto *pillCard = new RowCard;
    pillCard->addRow(controlRow(u"Show the pill on screen"_s,
                                u"The small window that says Quillora is listening."_s, m_pill));
    pill->addWidget(pillCard);
    pill->addLayout(PageBlocks::note(u"Hidden, dictation works exactly the same — the cue is then "
                                     u"the only thing telling you the microphone is open."_s,
                                     style::TypeStyle::Secondary, style::surface().textQuiet, 576));

    // Made once and kept; refresh shows or hides it as the two switches change.
    m_silence = new NoticeCard(
        u"Nothing will tell you the microphone is open."_s,
        u"With the cue off and the pill hidden, the only sign Quillora is listening is the words "
        u"that arrive when you let the key go. That is a fine way to run it — this is here so it "
        u"isn't a surprise."_s);
    auto *notice = new QHBoxLayout;
    notice->addWidget(m_silence, 1);
    notice->addStretch(0);
    page->addLayout(notice);
    page->addStretch(1);

    connect(&m_models.notes, &NotesPreferences::settingsChanged, this, [this] { refresh(); });
    // The pill is shown or hidden from onboarding's finish as well.
    connect(&m_models.readiness, &ReadinessStore::progressChanged, this, [this] { refresh(); });
    // Sets all controls from the stored values. It comes last because refresh uses the widgets
    // created above without checking for null.
    refresh();
}

// Clicks on a segment and steps from the track both end here, so either way the choice is stored,
// shown and played.
void SoundSettingsView::chooseLoudness(CueLoudness loudness)
{
    NotesSettings settings = m_models.notes.settings();
    settings.cueLoudness = loudness;
    m_models.notes.setSettings(settings);
    refresh();
    // The user hears the loudness they chose at once.
    m_models.desktop.previewCue(loudness);
}

// Sets every control from the stores and writes nothing back, so handlers and store signals can
// both call it, even twice for one change.
void SoundSettingsView::refresh()
{
    const NotesSettings settings = m_models.notes.settings();
    const bool showsPill = m_models.readiness.progress().showsDock;
    refreshPicker();
    {
        // The inner block ends the silence right after setChecked, so the user's next press is
        // heard again.
        const QSignalBlocker quiet(m_cues);
        m_cues->setChecked(settings.playsDictationCues);
    }
    const QList<CueLoudness> loudnesses = CueLoudnesses::allCases();
    const QList<SettingsSegment *> segments = m_loudness->segments();
    // Exactly one position matches the stored loudness, which leaves one segment current.
    for (qsizetype i = 0; i < segments.size(); ++i)
        segments[i]->setCurrent(loudnesses[i] == settings.cueLoudness);
    // The loudness has no effect while the cue is off, so its controls are disabled and drawn at
    // 0.4.
    m_loudnessControl->setEnabled(settings.playsDictationCues);
    static_cast<QGraphicsOpacityEffect *>(m_loudnessControl->graphicsEffect())
        ->setOpacity(settings.playsDictationCues ? 1.0 : 0.4);
    {
        const QSignalBlocker quiet(m_pill);
        m_pill->setChecked(showsPill);
    }
    m_silence->setVisible(SoundRules::isSilent(settings.playsDictationCues, showsPill));
}

// Rebuilds the list from the devices present now and selects the stored one. It runs on each
// refresh, on a device change and just before the popup opens.
void SoundSettingsView::refreshPicker()
{
    const std::optional<QString> stored = m_models.notes.settings().microphoneUID;
    const QList<AudioDeviceFacts> facts = m_models.desktop.inputDevices();
    const QList<SoundRules::PickerEntry> entries = SoundRules::pickerEntries(facts, stored);
    // Clearing and refilling moves the current index several times; none of those moves should
    // reach a listener.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    // The first entry stays selected when no microphone is stored or none of the entries carries
    // the stored id.
    int selected = 0;
    for (const SoundRules::PickerEntry &entry : entries) {
        if (entry.isDivider) {
            // A separator takes up an index of its own in the combo box, so positions have to be
            // counted with it.
            m_picker->insertSeparator(m_picker->count());
            continue;
        }
        // count() is the index the entry is about to get. With a plain entry at 0 and a divider at
        // 1, a matching device that comes next is remembered as 2.
        if (entry.uid && stored && *entry.uid == *stored)
            selected = m_picker->count();
        // An entry without an id carries an invalid QVariant, which pickerChosen takes to mean
        // that no particular microphone is stored.
        m_picker->addItem(entry.title, entry.uid ? QVariant(*entry.uid) : QVariant());
    }
    m_picker->setCurrentIndex(selected);
    // A stored microphone that is not among the present devices changes the footnote, so the user
    // learns of it without opening the list.
    const bool missing
        = SoundRules::missingSelection(stored, AudioInputDevices::all(facts)).has_value();
    m_footnote->setText(SoundRules::microphoneFootnote(missing));
}

void SoundSettingsView::pickerChosen(int index)
{
    const QVariant data = m_picker->itemData(index);
    NotesSettings settings = m_models.notes.settings();
    // Turns the entry's data back into the setting: an id is stored as it is, and an entry without
    // one clears the stored microphone.
    settings.microphoneUID
        = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    m_models.notes.setSettings(settings);
    refresh();
}

} // namespace Quillora

#include "moc_SoundSettingsView.cpp"
