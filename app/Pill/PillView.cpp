#include "app/Pill/PillView.h"

#include "app/Kit/Appearance.h"
#include "app/Pill/PillPainter.h"
#include "app/Pill/PillViewModel.h"

#include <QtCore/QDateTime>
#include <QtGui/QPainter>

namespace Quillora {

double pillNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

PillView::PillView(PillViewModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_now(pillNow)
    , m_options([] { return Look::options(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(model, &PillViewModel::changed, this, &PillView::modelChanged);
    modelChanged();
}

void PillView::setClock(std::function<double()> now)
{
    m_now = std::move(now);
}

void PillView::setDisplayOptions(std::function<DisplayOptions()> options)
{
    m_options = std::move(options);
    modelChanged();
}

QSize PillView::sizeHint() const
{
    const QSizeF size = PillGeometry::panelSize(m_model ? m_model->edge : PillEdge::bottom);
    return size.toSize();
}

void PillView::modelChanged()
{
    if (!m_model)
        return;
    const DisplayOptions options = m_options();
    const double now = m_now();
    m_mark.follow(m_model->isNotebookHovered, m_model->isNotebookFlashing, options.reduceMotion,
                  now);
    // Frozen states, dragging and reduced motion draw one still frame; the notebook mark eases
    // on its own frames until it settles.
    const bool moving = (m_model->state.isAnimated() && !m_model->isDragging
                         && !options.reduceMotion && m_model->state.kind() != PillState::Kind::idle)
        || m_mark.isRunning(now);
    if (moving && !m_frames.isActive())
        m_frames.start();
    else if (!moving)
        m_frames.stop();
    update();
}

void PillView::paintEvent(QPaintEvent *)
{
    if (!m_model)
        return;
    QPainter p(this);
    const double now = m_now();
    PillPainter::paint(p, *m_model, m_options(), now, &m_mark);
    // Frames that ran only for the notebook mark stop once it has settled.
    const bool stateMoves = m_model->state.isAnimated() && !m_model->isDragging
        && !m_options().reduceMotion && m_model->state.kind() != PillState::Kind::idle;
    if (m_frames.isActive() && !stateMoves && !m_mark.isRunning(now))
        m_frames.stop();
}

} // namespace Quillora

#include "moc_PillView.cpp"
