/*
 * Shows either one text or one key hint at the foot of the note page, and asks the model afresh
 * which it should be. A caret or save-failure signal, a change of appearance or a new glyph runs
 * sync(), which fills the labels and ends in place(), so the widget is measured from its new
 * contents. Typing takes a shorter path: it retargets the fade, and the fade's values recolour the
 * labels without a new layout. place() keeps the metrics and area it was given, so that sync() can
 * repeat the placement.
 */
#include "app/Notebook/StatusLine.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/Style/Tokens.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace Quillora {

namespace {

QLabel *lineLabel()
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    QFont font = style::systemFont(12, QFont::Medium);
    font.setStyleHint(QFont::SansSerif);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// The fade starts at the model's present state, so a view built while the user types is dimmed
// from its first paint instead of easing there.
StatusLineView::StatusLineView(NotebookModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_dim(new Fade(this, model.isTyping() ? 1.0 : 0.0, Fade::Curve::settle))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_text = lineLabel();
    m_text->setWordWrap(true);
    stack->addWidget(m_text);
    m_hint = new QWidget;
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(0, 0, 0, 0);
    hint->setSpacing(4);
    m_hold = lineLabel();
    m_talk = lineLabel();
    hint->addWidget(m_hold);
    hint->addWidget(m_talk);
    stack->addWidget(m_hint);

    // One loop can hold both signals because they have the same signature; a signal with another
    // one needs its own connect.
    for (auto signal : { &NotebookModel::caretChanged, &NotebookModel::saveFailureReasonChanged })
        connect(&model, signal, this, &StatusLineView::sync);
    connect(&model, &NotebookModel::isTypingChanged, this, [this] {
        m_dim->setTarget(m_model.isTyping() ? 1.0 : 0.0,
                         style::Motion::scaledMs(dimSeconds, Look::options().reduceMotion));
    });
    connect(m_dim, &Fade::valueChanged, this, &StatusLineView::applyInk);
    Look::onChange(this, [this] { sync(); });
    // Makes the first chip and runs the first sync(), so it has to follow the creation of the
    // labels and of the hint's layout.
    setHoldGlyph(QString());
}

void StatusLineView::setHoldGlyph(const QString &glyph)
{
    m_glyph = glyph;
    auto *row = static_cast<QHBoxLayout *>(m_hint->layout());
    // The chip is replaced, not relabelled. Index 1 puts the new one between the hold and talk
    // labels, which holds only once the old chip has left the row.
    if (m_chip) {
        row->removeWidget(m_chip);
        delete m_chip;
    }
    m_chip = new KeyChip(glyph, false, false);
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->insertWidget(1, m_chip);
    sync();
}

StatusLine::Text StatusLineView::content() const
{
    // The reason whole: the file it names is what the user needs to go and look at.
    return StatusLine::text(m_model.selectedText(), m_model.saveFailureReason());
}

bool StatusLineView::showsHint() const
{
    return std::holds_alternative<StatusLine::Nothing>(content())
        && StatusLine::dictationHint(m_glyph).has_value();
}

// Also the accessible name of the whole line, and place() hides the widget when it is empty.
QString StatusLineView::shownText() const
{
    const StatusLine::Text text = content();
    if (!std::holds_alternative<StatusLine::Nothing>(text))
        return StatusLine::display(text);
    if (const auto hint = StatusLine::dictationHint(m_glyph))
        return hint->prefix + u' ' + hint->glyph + u' ' + hint->suffix;
    return {};
}

QColor StatusLineView::ink() const
{
    const auto &s = style::surface();
    return mix(Look::color(s.textQuiet), Look::color(s.textDisabled), m_dim->value());
}

void StatusLineView::applyInk()
{
    // The three labels share one palette, copied from the first; the key chip is left out and
    // keeps its own colours.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, ink());
    for (QLabel *label : { m_text, m_hold, m_talk })
        label->setPalette(palette);
}

void StatusLineView::sync()
{
    const StatusLine::Text text = content();
    const auto hint = StatusLine::dictationHint(m_glyph);
    const bool showsText = !std::holds_alternative<StatusLine::Nothing>(text);
    applyInk();
    // A path breaks after each of its folders, so a long one wraps within the text column.
    QString shown = StatusLine::display(text);
    // The zero-width space goes into the label alone: the accessible name and the announcement are
    // built from the text without it.
    shown.replace(u'/', QStringLiteral("/\u200B"));
    m_text->setText(shown);
    m_text->setVisible(showsText);
    m_hint->setVisible(!showsText && hint.has_value());
    if (hint) {
        m_hold->setText(hint->prefix);
        m_talk->setText(hint->suffix);
        m_hint->setAccessibleName(QStringLiteral("Hold ") + hint->glyph
                                  + QStringLiteral(" to talk"));
    }
    setAccessibleName(shownText());
    // Why the note could not be saved is said while the user writes on: after the notice bar's
    // word of the failure, never over it.
    const bool failed = std::holds_alternative<StatusLine::SaveFailed>(text);
    if (failed && text != m_spoken)
        Accessibility::announce(this, StatusLine::display(text));
    // Forgetting the reason once the failure clears lets the same reason be announced again if it
    // comes back later.
    m_spoken = failed ? text : StatusLine::Text { StatusLine::Nothing {} };
    place(m_metrics, m_area);
}

void StatusLineView::place(const PageMetrics &metrics, const QSize &size)
{
    m_metrics = metrics;
    m_area = size;
    // The texts and visibilities may have just changed; activating the layout first makes
    // sizeHint() answer for the new ones.
    if (layout())
        layout()->activate();
    QSize content = sizeHint();
    // A reason wider than the text column wraps within it, growing upwards.
    if (!m_text->isHidden()) {
        // With an advance of 200 and no margin the label gets 201 pixels in a column of 640, the
        // spare pixel keeping it on one line. In a column of 150 it gets 150, and heightForWidth()
        // gives the height of the wrapped text.
        const int natural = int(std::ceil(m_text->fontMetrics().horizontalAdvance(m_text->text())
                                          + 2 * m_text->margin()));
        const int column = std::max(1, int(std::floor(metrics.measure)));
        const int width = std::min(natural + 1, column);
        content = QSize(width, m_text->heightForWidth(width));
    }
    // The line ends at the text column's right edge, 12 above the bottom of the page area.
    const double trailing = std::max(0.0, metrics.frameWidth - (metrics.side + metrics.measure));
    // For a frame of 900 with side 130 and measure 640, trailing is 130; in an area 900 wide the
    // line ends at 770, and 201 pixels of content start at 569.
    const int right = int(std::lround(size.width() - trailing));
    setGeometry(right - content.width(), size.height() - bottomPadding - content.height(),
                content.width(), content.height());
    setVisible(!shownText().isEmpty());
}

} // namespace Quillora

#include "moc_StatusLine.cpp"
