#pragma once

#include "app/Settings/SettingsPageView.h"

#include "Audio/CueSound.h"
#include "Audio/InputDevices.h"

#include <QtWidgets/QComboBox>

#include <functional>

class QCheckBox;
class QLabel;

namespace Quillora {

class DesktopActions;
class NoticeCard;
class NotesPreferences;
class ReadinessStore;
class SettingsSegmentTrack;
class TextButton;

// The "Record from" picker: it reads the devices afresh each time it opens, so a default changed
// on the sound server meanwhile is what it names.
class MicrophonePicker final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    // Never wider than its maximum: a long name is cut rather than widening the row.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
Q_SIGNALS:
    void aboutToShowPopup();
};

// "Microphone & sound": the microphone dictation records from, the start and stop cues and their
// loudness, and whether the pill shows. Every control writes its setting at once.
class SoundSettingsView final : public SettingsPageView {
    Q_OBJECT
public:
    struct Models {
        // The sound server's recording devices, read afresh, and the chimes' preview.
        DesktopActions &desktop;
        NotesPreferences &notes;
        ReadinessStore &readiness;
    };

    explicit SoundSettingsView(Models models, QWidget *parent = nullptr);

    MicrophonePicker *picker() const { return m_picker; }
    QLabel *microphoneFootnote() const { return m_footnote; }
    QCheckBox *cueSwitch() const { return m_cues; }
    SettingsSegmentTrack *loudness() const { return m_loudness; }
    TextButton *playButton() const { return m_play; }
    QWidget *loudnessControl() const { return m_loudnessControl; }
    QCheckBox *pillSwitch() const { return m_pill; }
    NoticeCard *silenceNotice() const { return m_silence; }

    // Reads the devices and the settings again and shows them.
    void refresh();
    void chooseLoudness(CueLoudness loudness);

private:
    void refreshPicker();
    void pickerChosen(int index);

    Models m_models;
    MicrophonePicker *m_picker = nullptr;
    QLabel *m_footnote = nullptr;
    QCheckBox *m_cues = nullptr;
    SettingsSegmentTrack *m_loudness = nullptr;
    TextButton *m_play = nullptr;
    QWidget *m_loudnessControl = nullptr;
    QCheckBox *m_pill = nullptr;
    NoticeCard *m_silence = nullptr;
};

} // namespace Quillora
