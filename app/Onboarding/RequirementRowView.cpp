/*
 * Draws one requirement as a row: a coloured spine at the edge, a status glyph, a title with its
 * location, a pill or an action button, and a note that opens below. The stored status and the
 * copy derived from it drive the contents through refresh, while focus affects the spine alone.
 * Three movements run separately: the main line cross-fades on a new status, the spine blends
 * between colours, and the note's fade also turns the chevron of its disclosure. The note's
 * visibility depends on both its open flag and its fade, so those are changed in a fixed order.
 */
#include "app/Onboarding/RequirementRowView.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Fade.h"
#include "app/Kit/FadingPicture.h"
#include "app/Kit/Icons.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

constexpr double kMainLineHeight = 56;
constexpr double kPadding = 16;
constexpr double kGlyphSlot = 20;
constexpr double kGlyphSize = 12;
constexpr double kTrailingSlot = 96;
constexpr double kNoteWidth = 466;
// The note lines up with the title: 16 of padding, the 20 wide glyph slot and 16 of spacing make
// 52. With the spine's 2 that is 54, the indent of the rules in ReadinessCard, so these values
// change together.
constexpr double kNoteLeading = 52;
constexpr double kNoteBottom = 12;
constexpr double kSpineWidth = 2;
constexpr double kSpineSeconds = 0.24;
constexpr double kStatusSeconds = 0.18;

StatusGlyph::Shape glyphShape(const RequirementStatus &status)
{
    using Kind = RequirementStatus::Kind;
    switch (status.kind()) {
    case Kind::unknown:
        return StatusGlyph::Shape::Probing;
    case Kind::granted:
        return StatusGlyph::Shape::Granted;
    case Kind::grantedButBroken:
        return StatusGlyph::Shape::Broken;
    // Every other kind shares the off shape, among them denied, restricted, not determined and
    // unavailable; the spine and the pill tell them apart further.
    default:
        return StatusGlyph::Shape::Off;
    }
}

} // namespace

// --- RowDisclosure -------------------------------------------------------------------------------

RowDisclosure::RowDisclosure(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(style::font(style::TypeStyle::Secondary));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The visible text is the requirement's location, so the accessible name says what a press
    // does instead.
    setAccessibleName(u"Why?"_s);
}

void RowDisclosure::setOpen(bool open)
{
    // Changes only the spoken name and the flag. The chevron is turned separately through setTurn,
    // so that it moves with the note's fade.
    m_open = open;
    setAccessibleName(open ? u"Hide details"_s : u"Why?"_s);
    update();
}

void RowDisclosure::setTurn(double turn)
{
    if (turn == m_turn)
        return;
    m_turn = turn;
    update();
}

double RowDisclosure::chevronAngle() const
{
    // The icon points down at 0 degrees. Left to right, a turn of 0 gives -90 and points right,
    // 0.5 gives -45, and 1 gives 0; right to left the sign flips and a closed chevron points left.
    return (1 - m_turn) * (layoutDirection() == Qt::RightToLeft ? 90 : -90);
}

QSize RowDisclosure::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text, a gap of 4 and a chevron 8 wide, as paintEvent lays them out: a text 50 wide asks for
    // 62.
    return QSize(metrics.horizontalAdvance(text()) + 4 + 8, metrics.height());
}

void RowDisclosure::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Look::color(m_hovering || hasFocus() ? style::surface().textBody
                                                            : style::surface().textQuiet);
    p.setPen(ink);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    QRectF textRect(0, 0, textWidth, height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_hovering) {
        // The baseline of vertically centred text, moved down 1.5 for the underline. With a height
        // of 16, an ascent of 12 and a descent of 4 it is (16 + 8) / 2 = 12, so the line lies at
        // 13.5.
        const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2.0 + 1.5;
        p.drawLine(QPointF(0, baseline), QPointF(textWidth, baseline));
    }
    // The chevron points to the trailing side while closed, down while open.
    const QRectF chevron(textWidth + 4, (height() - 8) / 2.0, 8, 8);
    // Moving the origin to the chevron's centre and back makes it turn in place; a bare rotation
    // would swing it around the widget's corner.
    p.translate(chevron.center());
    p.rotate(chevronAngle());
    p.translate(-chevron.center());
    Icons::draw(p, chevron, u"chevron.down"_s, 8, ink);
}

void RowDisclosure::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RowDisclosure::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- RequirementRowView --------------------------------------------------------------------------

RequirementRowView::RequirementRowView(Requirement requirement, const RequirementStatus &status,
                                       bool isFocused, const SettingsWords &words, QWidget *parent)
    : QWidget(parent)
    , m_requirement(requirement)
    , m_status(status)
    , m_focused(isFocused)
    , m_words(words)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const style::SurfaceTokens &surface = style::surface();

    auto *column = new QVBoxLayout(this);
    // Leaves the strip at the edge free for the spine, which paintEvent draws on the row itself
    // and child widgets would cover.
    column->setContentsMargins(int(kSpineWidth), 0, 0, 0);
    column->setSpacing(0);

    auto *mainLine = new QWidget(this);
    m_mainLine = mainLine;
    mainLine->setFixedHeight(int(kMainLineHeight));
    auto *line = new QHBoxLayout(mainLine);
    line->setContentsMargins(int(kPadding), 0, int(kPadding), 0);
    line->setSpacing(int(kPadding));

    auto *glyphSlot = new QWidget(mainLine);
    glyphSlot->setFixedWidth(int(kGlyphSlot));
    auto *glyphLayout = new QHBoxLayout(glyphSlot);
    glyphLayout->setContentsMargins(0, 0, 0, 0);
    m_glyph = new StatusGlyph(glyphShape(status), kGlyphSize, glyphSlot);
    glyphLayout->addWidget(m_glyph, 0, Qt::AlignCenter);
    line->addWidget(glyphSlot);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    m_title = new TokenLabel(requirementTitle(requirement), style::TypeStyle::Body,
                             surface.textPrimary, mainLine);
    m_title->setTokenFont(style::systemFont(14, QFont::Medium));
    texts->addWidget(m_title);
    const QString location = words.location(requirement);
    m_location = new TokenLabel(location, style::TypeStyle::Secondary, surface.textQuiet, mainLine);
    texts->addWidget(m_location);
    m_disclosure = new RowDisclosure(location, mainLine);
    texts->addWidget(m_disclosure, 0, Qt::AlignLeft);
    connect(m_disclosure, &QAbstractButton::clicked, this, [this] { setNoteOpen(!m_noteOpen); });
    line->addLayout(texts);
    line->addStretch(1);

    auto *trailing = new QWidget(mainLine);
    // A minimum, not a fixed width: a short pill still holds the slot, and a long button label can
    // widen it.
    trailing->setMinimumWidth(int(kTrailingSlot));
    auto *trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->addStretch(1);
    m_pill = new TokenLabel(QString(), style::TypeStyle::Caption, surface.textQuiet, trailing);
    trailingLayout->addWidget(m_pill, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_button = new TextButton(QString(), TextButton::secondary(), trailing);
    trailingLayout->addWidget(m_button, 0, Qt::AlignRight | Qt::AlignVCenter);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // The action the row showed when it was drawn.
        if (m_presentation.action && m_presentation.isActionEnabled)
            Q_EMIT actionRequested(*m_presentation.action);
    });
    line->addWidget(trailing);
    column->addWidget(mainLine);

    m_note = new TokenLabel(QString(), style::TypeStyle::Secondary, surface.textQuiet, this);
    m_note->setWordWrap(true);
    m_note->setMaximumWidth(int(kNoteWidth));
    m_note->setContentsMargins(0, 0, 0, 0);
    auto *noteBox = new QHBoxLayout;
    noteBox->setContentsMargins(int(kNoteLeading), 0, int(kPadding), int(kNoteBottom));
    noteBox->addWidget(m_note, 1);
    noteBox->addStretch(0);
    column->addLayout(noteBox);

    m_noteEffect = new QGraphicsOpacityEffect(m_note);
    m_noteEffect->setEnabled(false);
    m_note->setGraphicsEffect(m_noteEffect);
    m_noteFade = new Fade(m_note, 0.0);
    // Each step of the fade sets the opacity, the chevron and finally the hiding of the note, so
    // none of them needs its own animation.
    connect(m_noteFade, &Fade::valueChanged, this, &RequirementRowView::followNoteFade);
    m_statusChange = new FadingPicture(this);

    m_spineAnimation = new QVariantAnimation(this);
    m_spineAnimation->setEasingCurve(style::Motion::quick());
    connect(m_spineAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // The target colour is looked up at each step, so a change of appearance during a blend is
        // followed.
        const QColor to = Look::color(*m_spineTarget);
        m_spineNow = mix(m_spineFrom, to, t);
        update();
    });
    // A change of appearance alters the colour behind the same token, which animateSpine would
    // take for no change; the spine is therefore repainted directly.
    Look::onChange(this, [this] {
        m_spineNow = Look::color(*m_spineTarget);
        update();
    });

    // Set straight to its colour, so a new row doesn't animate its spine. The pointer must be
    // valid before any blend or appearance change reads it.
    m_spineTarget = &spineToken(status, isFocused);
    m_spineNow = Look::color(*m_spineTarget);
    refresh();
}

// Returns a reference into the surface tokens, whose address is kept in m_spineTarget and compared
// later; a copy would break both uses.
const style::Pair &RequirementRowView::spineToken(const RequirementStatus &status, bool isFocused)
{
    using Kind = RequirementStatus::Kind;
    const style::SurfaceTokens &surface = style::surface();
    // Focus outranks the status: a denied requirement shows the active colour while focused and
    // the fault colour once focus leaves it.
    if (isFocused)
        return surface.ruleActive;
    switch (status.kind()) {
    case Kind::unknown:
    case Kind::granted:
        return surface.ruleIdle;
    case Kind::notDetermined:
    case Kind::unavailable:
        return surface.ruleActive;
    case Kind::denied:
    case Kind::restricted:
    case Kind::grantedButBroken:
        return surface.fault;
    }
    return surface.ruleIdle;
}

int RequirementRowView::spineMs(bool reduceMotion)
{
    return style::Motion::scaledMs(kSpineSeconds, reduceMotion);
}

int RequirementRowView::statusMs(bool reduceMotion)
{
    return style::Motion::scaledMs(kStatusSeconds, reduceMotion);
}

QColor RequirementRowView::spineColor() const
{
    // The colour the spine is heading for, which differs from the painted m_spineNow while a blend
    // runs.
    return Look::color(*m_spineTarget);
}

QLabel *RequirementRowView::pill() const
{
    return m_pill;
}

QLabel *RequirementRowView::note() const
{
    return m_note;
}

void RequirementRowView::setStatus(const RequirementStatus &status)
{
    // The card sends every status on each refresh, so an equal one must not start the cross-fade
    // again.
    if (status == m_status)
        return;
    m_status = status;
    // The glyph, the words and the trailing pill or button cross-fade to the new status.
    m_statusChange->fadeOut(m_mainLine, statusMs(Look::options().reduceMotion));
    // Has to follow the fadeOut call, which needs the main line while it still shows the old
    // status.
    refresh();
    animateSpine();
}

void RequirementRowView::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    animateSpine();
}

void RequirementRowView::setNoteOpen(bool open)
{
    if (open == m_noteOpen)
        return;
    // The flag changes first: on opening, the opacity is still 0, and followNoteFade would hide
    // the note if it still counted as closed.
    m_noteOpen = open;
    // Applies the current opacity before refresh shows the note. Otherwise the effect could still
    // be off and the note would flash at full strength before fading in.
    followNoteFade(m_noteFade->value());
    m_noteFade->setTarget(open ? 1.0 : 0.0, statusMs(Look::options().reduceMotion));
    refresh();
}

double RequirementRowView::noteOpacity() const
{
    return m_note->isVisibleTo(this) ? m_noteFade->value() : 0.0;
}

void RequirementRowView::followNoteFade(double opacity)
{
    m_noteEffect->setOpacity(opacity);
    // The chevron turns as the note opens and closes.
    m_disclosure->setTurn(opacity);
    // The effect is needed only below full opacity; at 1 the note is drawn directly.
    m_noteEffect->setEnabled(opacity < 1);
    // A closed note stays while it fades out, and leaves the row's height once it is gone.
    if (opacity <= 0 && !m_noteOpen && m_note->isVisibleTo(this)) {
        m_note->hide();
        updateGeometry();
    }
}

void RequirementRowView::animateSpine()
{
    const style::Pair *target = &spineToken(m_status, m_focused);
    // Compares tokens, not statuses: going from unknown to granted keeps the idle token and starts
    // nothing, and neither does focusing a row that is not determined, which is active already.
    if (target == m_spineTarget)
        return;
    m_spineTarget = target;
    // Starts from the colour now painted, so a change in the middle of a blend continues without a
    // jump.
    m_spineFrom = m_spineNow;
    m_spineAnimation->stop();
    const int ms = spineMs(Look::options().reduceMotion);
    // With animations off or no duration the colour is set at once, since no animation step would
    // come to do it.
    if (!Look::animationsEnabled() || ms <= 0) {
        m_spineNow = Look::color(*target);
        update();
        return;
    }
    m_spineAnimation->setStartValue(0.0);
    m_spineAnimation->setEndValue(1.0);
    m_spineAnimation->setDuration(ms);
    m_spineAnimation->start();
}

void RequirementRowView::refresh()
{
    m_presentation = RequirementCopy::rowPresentation(m_requirement, m_status, m_words);
    m_glyph->setShape(glyphShape(m_status));
    const bool hasNote = m_presentation.note.has_value();
    m_location->setVisible(!hasNote);
    m_disclosure->setVisible(hasNote);
    m_disclosure->setOpen(m_noteOpen);
    m_note->setText(m_presentation.note.value_or(QString()));
    // A closed note stays visible while its fade is above 0. A status without a note hides it but
    // leaves m_noteOpen set, so it shows open again if a later status brings one.
    m_note->setVisible(hasNote && (m_noteOpen || m_noteFade->value() > 0));

    // The pill stands when there is nothing to press here: no action, an action that only
    // advances, or a granted status even if it carries an action. In the remaining cases an action
    // is certain to exist, which the dereference for the button label relies on.
    const bool showsPill = !m_presentation.action
        || *m_presentation.action == RequirementAction::advance || m_status.isGranted();
    m_pill->setText(m_presentation.pill.toUpper());
    m_pill->setVisible(showsPill);
    m_button->setVisible(!showsPill);
    if (!showsPill) {
        m_button->setText(requirementActionLabel(*m_presentation.action, m_words));
        m_button->setAccessibleName(m_button->text());
        m_button->setEnabled(m_presentation.isActionEnabled);
    }
    // Uses the pill's text as it came rather than in capitals, which a screen reader may spell out
    // letter by letter.
    setAccessibleName(requirementTitle(m_requirement) + u", "_s + m_presentation.pill);
    updateGeometry();
}

void RequirementRowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Spans the full height, so the spine grows along the note when it is open.
    p.fillRect(QRectF(0, 0, kSpineWidth, height()), m_spineNow);
}

} // namespace Quillora

#include "moc_RequirementRowView.cpp"
