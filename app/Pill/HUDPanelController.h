#pragma once

#include "Base/Clock.h"
#include "Base/NotNull.h"
#include "Dictation/DictationState.h"
#include "Dictation/PolishPreview.h"
#include "Pill/LanguageMenu.h"
#include "app/Pill/NoticeSlab.h"
#include "Pill/Notices.h"
#include "app/Pill/PillDragController.h"
#include "Pill/PillStatus.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class Compositing;
class PillPanel;
class PointerMotion;
class PillViewModel;
class WindowGround;
class WindowUnderPointer;

// The spoken-language settings as the pill's chip and menu see them, and where a pick goes.
// The languages model saves what it is given.
class PillLanguageSource {
public:
    virtual ~PillLanguageSource() = default;
    virtual PillLanguages languages() const = 0;
    // None is Auto.
    virtual void setSelection(const std::optional<SpokenLanguage> &selection) = 0;
    // None writes in the spoken language.
    virtual void setOutput(const std::optional<SpokenLanguage> &output) = 0;
};

// Where the pointer is, as the pill reads it to dim itself when the pointer stays away and to let
// clicks through. Each reading may be a round trip to the display server.
class PillPointer {
public:
    virtual ~PillPointer() = default;
    // The pointer in docking coordinates (y up), when it can be read.
    virtual std::optional<QPointF> position() = 0;
    // Whether the pointer, read at `point`, is on another visible window of the application:
    // the window it is on, not every window whose frame holds the point (another application's
    // window may lie over ours there).
    virtual bool isOverOurWindows(QPointF point) = 0;
};

// The real desktop's pointer: Qt's cursor, and the application's own ordinary windows as the
// display stacks them (`windows` says which window the pointer is on; where it cannot say, a
// window whose frame holds the point counts).
class ScreenPointer final : public PillPointer {
public:
    explicit ScreenPointer(SharedNotNull<WindowUnderPointer> windows);
    std::optional<QPointF> position() override;
    bool isOverOurWindows(QPointF point) override;

private:
    SharedNotNull<WindowUnderPointer> m_windows;
};

// Puts the pill on screen and keeps it in step with the dictation: derives its state from the
// session's state and the hands-free, blocked and deaf flags, shows an error for a while, runs
// the short drain after a dictation, reveals and retracts the hover cluster, dims the idle pill
// when the pointer stays away, offers the language menu, shows the notices beside the pill and
// docks the panel on its remembered edge at start and whenever the displays change. The
// coordinator makes one for the life of the process. Main thread only.
class HUDPanelController final : public QObject {
    Q_OBJECT
public:
    static constexpr double errorSeconds = 2.2;
    static constexpr double drainSeconds = 0.44;
    static constexpr double rawFallbackDrainSeconds = 1.3;
    static constexpr double flashDelay = 0.26;
    static constexpr double flashSeconds = 1.2;
    static constexpr double retractDelay = 0.9;
    static constexpr double dimmingCheckInterval = 1.0;
    // Without the desktop's pointer-motion events the pointer is sampled this often.
    static constexpr double pointerSampleInterval = 0.25;

    struct Parts {
        // The application's one store of "notice-budgets.json", which outlives the controller:
        // a rationed notice shows only while its budget lasts.
        NoticeBudgetStore &noticeBudgets;
        // Where the pointer is; it outlives the controller.
        PillPointer &pointer;
        // Whether the desktop composites, followed as a compositor starts or stops; it outlives
        // the controller. Without a compositor the notices and the drop field appear and go at
        // once instead of fading through black.
        const Compositing &compositing;
        // What a right click on the pill opens; it outlives the controller.
        QMenu &contextMenu;
        // The languages the chip shows and the language menu offers, and where a pick goes; it
        // outlives the controller.
        PillLanguageSource &languages;
        SharedNotNull<Clock> clock;
        // The screens the pill docks on and the display options it follows.
        SharedNotNull<DockDesktop> desktop;
        // What the display fills the pill's window with where the pill is not painted yet.
        SharedNotNull<WindowGround> ground;
        // The folder of "dock.json".
        QString dataFolder {};
        // Reports the pointer's movements as they happen; without it, or when it cannot start,
        // the pointer is sampled four times a second while the pill is on screen.
        std::shared_ptr<PointerMotion> motion {};

        // The real desktop: Qt's screens and the desktop's pointer movements, with `pointer` (a
        // ScreenPointer in the application), the platform's `compositing` and the display's
        // window grounds.
        static Parts system(SharedNotNull<Clock> clock, QString dataFolder,
                            NoticeBudgetStore &noticeBudgets, PillPointer &pointer,
                            const Compositing &compositing, QMenu &contextMenu,
                            PillLanguageSource &languages);
    };

    explicit HUDPanelController(Parts parts, QObject *parent = nullptr);
    ~HUDPanelController() override;

    // The first appearance: starts watching the pointer, docks the panel and shows it.
    void start();

    // Dictation state, as the session reports it. An error shows for 2.2 s unless another state
    // comes first.
    void update(const DictationState &state);
    void refreshState();
    // What a screen reader hears when the pill turns to `state`, in the interface language: the
    // pill's name and the state; nothing for idle (the words that land say the rest).
    static QString announcement(const PillState &state);
    void setHandsFree(bool handsFree);
    void setBlocked(bool blocked);
    void setNoteTarget(bool isNoteTarget);
    // The dictation ended in its raw transcript: the drain lasts longer.
    void setRawFallback(bool rawFallback);
    // One level reading (seconds since 2001-01-01 UTC); a change of deafness refreshes the state.
    void pushLevel(double rms, double time);
    void setPreview(const PolishPreview &preview);

    // The user's pill setting: false takes the panel off screen, true docks and shows it.
    void setAllowedOnScreen(bool allowed);
    bool isAllowedOnScreen() const { return m_isAllowedOnScreen; }
    bool isPersistent() const { return m_isPersistent; }

    // Notices beside the pill. A rationed one is shown only while its budget allows.
    void showNotice(const QString &text, std::optional<NoticeAction> action = std::nullopt);
    bool showRationedNotice(const QString &key, const QString &text);
    void hideNotice();

    // Docks the panel on the remembered placement for the current displays.
    void place();
    // A dictation starts listening: the pill comes to its place and to the front, unless the
    // user keeps it off screen.
    void orderFront();

    // The language menu as it would open now; its actions pick languages.
    QMenu *languageMenu();
    void showLanguageMenu();
    // Where the menu opens beside the chip at `anchor` (global), kept on the chip's screen.
    static QPoint languageMenuPlace(QMenu &menu, const QRect &anchor);

    PillViewModel *model() const { return m_model; }
    PillPanel *panel() const { return m_panel.get(); }
    PillDragController *drag() const { return m_drag.get(); }
    NoticeSlab *noticeSlab() const { return m_slab.get(); }
    const DictationState &dictation() const { return m_status.dictation(); }
    bool handsFree() const { return m_status.handsFree; }
    bool isRetractPending() const { return m_retract.isActive(); }

Q_SIGNALS:
    // The pill was clicked, and what the click asks for in the pill's state.
    void pillClicked(Quillora::PillClickAction action);
    void notebookClicked();
    // A language was picked in the pill's menu (none: automatic), after the source took it.
    void languageSelected(const std::optional<Quillora::SpokenLanguage> &selection);
    void settingsClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double referenceNow() const;
    void nameThePill();
    void handleClick();
    void undim();
    void select(const std::optional<SpokenLanguage> &selection);
    void selectOutput(const QString &identifier);
    void setDragging(bool dragging);
    void scheduleRetract();
    void reveal();
    void startProximityWatch();
    void setSampling(bool panelVisible);
    void samplePointer();
    // With motion events: the pointer read once after it moved (or the pill came on screen).
    void followPointer();
    // With motion events: one check when the pointer will have stayed away long enough to dim.
    void armDimming();
    void pointerMoved(QPointF point);
    void considerDimming(const std::optional<QPointF> &point);
    void refreshClickThrough();
    void startDrain();
    void refreshChip();
    void changed();

    Parts m_parts;
    PillViewModel *m_model;
    std::unique_ptr<PillPanel> m_panel;
    std::unique_ptr<PillDragController> m_drag;
    std::unique_ptr<NoticeSlab> m_slab;
    PillStatus m_status;
    QMenu *m_languageMenu = nullptr;
    bool m_isPersistent = true;
    // Dictation is blocked (a requirement is missing); shown once no failure is being shown.
    bool m_blocked = false;
    bool m_isAllowedOnScreen = true;
    bool m_watching = false;
    bool m_followsMotion = false;
    std::optional<QPointF> m_lastPointer;
    double m_lastPointerNear = 0;
    int m_samplesSinceCheck = 0;
    ClockTimer m_errorTimer;
    ClockTimer m_drainTimer;
    ClockTimer m_flash;
    ClockTimer m_retract;
    ClockTimer m_proximity;
};

} // namespace Quillora
