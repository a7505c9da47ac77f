/*
 * Shows a live pill in a painted well, driven by calls instead of a real dictation. setState and
 * setLevel write into the stage's own view model, and the view draws from that same model. The
 * well is painted in two passes around the floor line, and the child view draws on top.
 */
#include "app/Pill/PillStage.h"

#include "Interface/Strings.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

PillStage::PillStage(int height, QWidget *parent)
    : QWidget(parent)
    , m_model(new PillViewModel(this))
    , m_view(new PillView(*m_model, this))
    , m_now(pillNow)
    , m_height(height)
{
    setFixedHeight(height);
    auto *layout = new QVBoxLayout(this);
    // Bottom margin matches floorY in paintEvent: at height 100 the view ends at y 74, where the
    // 2-pixel line starts.
    layout->setContentsMargins(0, 0, 0, 24 + 2);
    layout->setSpacing(0);
    layout->addStretch(1);
    m_view->setFixedSize(m_view->sizeHint());
    layout->addWidget(m_view, 0, Qt::AlignHCenter);
    // A screen reader meets the pill on the stage as one picture, named for the microphone, with
    // the state it shows as its value.
    const auto name = [this] {
        setAccessibleName(Strings::get(Strings::Key::hudMicrophone));
        Accessibility::setPictureValue(this, m_model->state.accessibilityValue());
    };
    name();
    Look::onLanguageChange(this, name);
}

PillStage::~PillStage()
{
    // QObject would delete the children in creation order, freeing the model while the view still
    // refers to it.
    delete m_view;
}

void PillStage::setClock(std::function<double()> now)
{
    m_now = std::move(now);
    // Stage and view share one clock, so levels are stamped on the timeline they are drawn
    // against.
    m_view->setClock(m_now);
}

void PillStage::setState(const PillState &state)
{
    const double now = m_now();
    // Compared before the state is overwritten; moving between two capturing states keeps the
    // running ribbon session.
    if (state.isCapturing() && !m_model->state.isCapturing())
        m_model->ribbon.beginSession(now);
    m_model->state = state;
    m_model->phaseStart = now;
    Accessibility::setPictureValue(this, state.accessibilityValue());
    Q_EMIT m_model->changed();
}

void PillStage::setLevel(std::optional<float> level)
{
    if (!level)
        return;
    m_model->ribbon.push(double(*level), m_now());
    m_view->update();
}

QSize PillStage::sizeHint() const
{
    return { 232 + 48, m_height };
}

void PillStage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF well = QRectF(rect());
    Paint::recessedWellBehind(p, well, 12);
    const double floorY = height() - 24 - 2;
    p.fillRect(QRectF(24, floorY, width() - 48, 2), Look::color(style::surface().strokeQuiet));
    Paint::recessedWellOver(p, well, 12, false);
}

} // namespace Quillora

#include "moc_PillStage.cpp"
