#pragma once

#include "app/Kit/DesktopSettings.h"
#include "app/Pill/PillPainter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>

namespace Quillora {

class PillViewModel;

// Draws one PillViewModel at the panel's size. It handles no input. The meter's frames run only
// while the state moves (listening, hands-free, polishing, idle's breathing history) and
// nothing stops them; an idle screen with a still pill costs no timer at all.
class PillView final : public QWidget {
    Q_OBJECT
public:
    explicit PillView(PillViewModel *model, QWidget *parent = nullptr);

    // Where the time and the display options come from; tests and the gallery pin both.
    void setClock(std::function<double()> now);
    void setDisplayOptions(std::function<DisplayOptions()> options);

    bool isAnimating() const { return m_frames.isActive(); }
    const NotebookMark &notebookMark() const { return m_mark; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void modelChanged();

    QPointer<PillViewModel> m_model;
    std::function<double()> m_now;
    std::function<DisplayOptions()> m_options;
    QTimer m_frames;
    NotebookMark m_mark;
};

// Seconds since 2001-01-01 UTC, from the system clock.
double pillNow();

} // namespace Quillora
