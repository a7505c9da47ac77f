#pragma once

#include "Onboarding/Requirement.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/WindowDialogs.h"
#include "app/Shell/WindowEntries.h"
#include "app/Shell/WindowModels.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

class QVariantAnimation;

#include <functional>
#include <memory>
#include <optional>

class QMenuBar;

namespace Quillora {

class AppShell;
class PreferenceStore;
class QuilloraTokenStore;
class ReadinessStore;
class RoomView;
class ShortcutsModel;
class ShellView;
class ThemeStore;
class WindowHints;
class WordsRoute;

// The window's faces besides the rooms: the onboarding screens and the guide card, made once, with
// the window. The application's come from the registry's onboarding faces.
class WindowFaces {
public:
    virtual ~WindowFaces() = default;
    // `shell` is the window's controller, whose hooks the onboarding screens use.
    virtual QWidget *makeOnboarding(AppShell &shell, QWidget *parent) = 0;
    virtual QWidget *makeGuideCard(QWidget *parent) = 0;
};

// The main window's controller, one per process: it makes the window on its first present,
// decides what it shows (onboarding, the rooms, or the guide card), keeps the sign-in gate,
// shrinks the window into the floating guide card and back, answers whether the window may
// close, keeps its frame and title, and is where every entry point of the application arrives
// (the tray, the pill, a second launch, the sign-in callback, the menus).
class AppShell final : public QObject, public WindowEntries {
    Q_OBJECT
public:
    using CloseAnswer = WindowDialogs::CloseAnswer;
    using RoomMaker = std::function<RoomView *(Room room, WindowModels &window, QWidget *parent)>;

    struct Parts {
        ReadinessStore &readiness;
        PreferenceStore &preferences;
        ThemeStore &themes;
        // Asks for the dictionary or snippets room from anywhere.
        WordsRoute &wordsRoute;
        // Republished at every presentation: whether the key tap runs and what is wrong with the
        // keys are not followed between installs, so the window shows them as they are now.
        ShortcutsModel &shortcuts;
        // Whether a session is stored on this computer, read afresh every time it matters.
        QuilloraTokenStore &tokens;
        // The rooms, made by the registry.
        RoomMaker makeRoom;
        // The window manager's hints; none where there is no window manager to ask.
        WindowHints *hints = nullptr;
        // The refusal beep and the question about a room that holds the window open.
        WindowDialogs &dialogs;
    };

    // `faces` outlives the controller.
    AppShell(Parts parts, WindowFaces &faces, QObject *parent = nullptr);
    ~AppShell() override;

    // Shows the window (made on the first call) and asks for it to be active.
    void present() override;
    // Restarts onboarding at its first step and presents.
    void showOnboarding() override;
    // The settings room, landing on `focusing` when given; onboarding without an account.
    void showSettings(std::optional<Requirement> focusing = std::nullopt) override;
    // "Settings…": settings once onboarding is complete with an account, else onboarding.
    void openSettingsFromMenu() override;
    // After every sign-in and sign-out.
    void reevaluateAccountGate();
    // The pill's notebook end: the notes room with the caret at the end of the open page.
    void openLastNoteForWriting() override;
    // "New Note": the notes room with a new note.
    void newNote() override;
    // "Quit Quillora": the application ends once the window may close.
    void quit();
    // The desktop ends the session (a logout, a kill): the application ends without waiting for
    // an answer once what the rooms hold is safe (words that could not be written copied aside);
    // only words that could be kept nowhere still hold it with the question.
    void endSession();
    // A room asked for from outside the window (the words route): the room once onboarding is
    // complete, else onboarding; the room's own pending focus waits until it is next shown.
    void presentRoom(Room room);
    // A plain launch: the window, showing the rooms once onboarding is complete and onboarding
    // until then; the blocked step when the installation is damaged.
    void presentIfReady();
    // The launch that asked for the window (another copy's startup id): the next present
    // activates the window on its behalf.
    void setStartupId(const QByteArray &startupId) { m_startupId = startupId; }

    bool isShowingShell() const;
    bool isGuideMode() const { return m_isGuideMode; }
    // The window's move into and out of guide mode: 0.22 s (0.132 s under reduce motion), in on
    // a quick-settling curve, out on the plain ease-in-out.
    QVariantAnimation *guideMotion() const { return m_guideMotion; }
    static constexpr double guideSeconds = 0.22;
    MainWindow *window() const { return m_window.get(); }
    ShellView *shellView() const;
    WindowModels &models() { return m_models; }
    void updateTitle();

Q_SIGNALS:
    // The first time the window closes in a run: the tray glyph pulses once.
    void menuBarPulse();
    void windowMade(Quillora::MainWindow *window);

private:
    void presentWindow();
    void makeWindow();
    void refreshFace();
    void enterGuideMode();
    void exitGuideMode();
    void moveWindow(const QRect &to, bool entering);
    void applyTheme();
    void zoom();
    void saveFrame();
    // The available area of the window's screen, and what the window manager draws around the
    // window there (the expected decorations until it has framed the window).
    QRect availableArea() const;
    QMargins decorations() const;
    // The window's least size on its screen: the design's, within the screen's available area.
    QSize minimumWindowSize() const;
    // Once the window manager has framed the window: its least size with the real decorations,
    // and a window placed by default moved and shrunk until its title bar and frame are on screen.
    void settleOnScreen();
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool shouldClose();
    bool hasAccount() const;
    void closeWhenAllowed();
    void windowClosed();
    void registerWindowActions();
    // Presents, moves to `room` and hands it `action`.
    void routeToRoom(MenuCommand action, Room room);

    Parts m_parts;
    WindowFaces &m_faces;
    WindowModels m_models;
    std::unique_ptr<MainWindow> m_window;
    QPointer<ShellView> m_shellView;
    bool m_isGuideMode = false;
    std::optional<QRect> m_frameBeforeGuide;
    QVariantAnimation *m_guideMotion;
    std::optional<QRect> m_frameBeforeZoom;
    // Whether the window opened at its default frame and has not yet been fitted to its screen
    // with its real decorations.
    bool m_fitOnceFramed = false;
    bool m_watchingFrame = false;
    bool m_hasPulsed = false;
    bool m_routing = false;
    // A close or quit the user asked to try again: it goes ahead once the rooms let it.
    enum class Pending { nothing, close, quit };
    Pending m_pending = Pending::nothing;
    bool m_quitting = false;
    bool m_endingSession = false;
    // While the close question is on screen: whether what it is about is safe elsewhere.
    std::optional<bool> m_askingKeptAside;
    QByteArray m_startupId;
};

} // namespace Quillora
