#pragma once

#include <QtWidgets/QMainWindow>

#include <functional>

class QStackedWidget;

namespace Quillora {

class FadingPicture;

// The one main window: the window manager's own decorations, the menu bar under the title bar,
// and one of three faces: onboarding, the rooms, or the compact guide card. It only asks its
// controller before it closes and tells it what happened; it decides nothing itself.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    enum class Face { onboarding, shell, guide };

    explicit MainWindow(QWidget *parent = nullptr);

    // Asked before the window closes (Alt+F4, the close button, Ctrl+W); false keeps it open.
    std::function<bool()> shouldClose;

    // The faces are made by the controller and handed over once; the window owns them.
    void setFace(Face face, QWidget *view);
    QWidget *faceView(Face face) const;
    void showFace(Face face);
    Face face() const { return m_face; }
    // The face that was shown, fading out over the new one when the guide card comes or goes:
    // ease-in-out over 0.2 s (0.12 s under reduce motion).
    FadingPicture *faceChange() const { return m_faceChange; }
    static constexpr double guideFadeSeconds = 0.2;

Q_SIGNALS:
    void closed();
    void fullScreenChanged(bool fullScreen);
    void becameActive();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStackedWidget *m_faces;
    QWidget *m_views[3] = {};
    Face m_face = Face::onboarding;
    FadingPicture *m_faceChange;
};

} // namespace Quillora
