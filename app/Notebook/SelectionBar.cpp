/*
 * Floats a small format bar over the text selected in a page view and turns clicks on its cells
 * into menu commands. The view's signals come in as small handlers; each passes the event to a
 * visibility model and then calls sync(), which hides the bar or renders, measures, places and
 * shows it. The cells hold no formatting state of their own: render() asks the view's editing
 * object for it each time. Clicks take the reverse path, through the editing object first and then
 * sync(). The constructor's cell order is shared by the names in retranslate() and the indices in
 * render().
 */
#include "app/Notebook/SelectionBar.h"

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditing.h"

#include "Interface/Strings.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Style/Tokens.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>

#include <cmath>

namespace Quillora {

SelectionSend::~SelectionSend() = default;

namespace {

// With the padding these make a panel 28 + 2 × 4 = 36 high; the shadow room adds 6 above and 16
// below, so the widget itself is 58 high.
constexpr int cellHeight = 28;
constexpr int fixedCellWidth = 28;
constexpr int padding = 4;
// Room around the panel for its shadow.
constexpr QMargins shadowRoom(10, 6, 10, 16);

// One cell of the bar: a level's specimen, a styled "A", the list specimen or the link's "A".
// It never takes the focus; its on state is the selection's, set by the bar at every rendering.
class SelectionCell final : public QAbstractButton {
public:
    enum class Face { level, bold, italic, list, link, send };

    // `command` is empty for the send cell alone. The bar dereferences the command of each cell in
    // m_cells, so a cell without one has to stay out of that list.
    SelectionCell(Face face, std::optional<MenuCommand> command, QWidget *parent)
        : QAbstractButton(parent)
        , m_face(face)
        , m_command(command)
        , m_hover(new Fade(this))
    {
        setFocusPolicy(Qt::NoFocus);
        // A checkable button flips its own state on a click, before clicked() is emitted. That
        // state is provisional: the render that follows the command sets it from the selection.
        setCheckable(face != Face::send);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    std::optional<MenuCommand> command() const { return m_command; }
    Face face() const { return m_face; }

    // The font is kept apart from the widget's own because both the measuring in sizeHint() and
    // the painting use it; updateGeometry() tells the layout that the width may have changed.
    void setLabel(const QString &text, const QFont &font)
    {
        m_font = font;
        setText(text);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // Cells with words are as wide as the text plus 8 pixels on either side, so a 40 pixel
        // label makes a 56 pixel cell. The drawn specimens share one fixed width.
        if (m_face == Face::level || m_face == Face::send) {
            const int width = QFontMetrics(m_font).horizontalAdvance(text());
            return { width + 16, cellHeight };
        }
        return { fixedCellWidth, cellHeight };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override
    {
        // A cell's hover fill comes and goes over the same 0.12 s.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            m_hover->setTarget(
                event->type() == QEvent::HoverEnter ? 1.0 : 0.0,
                style::Motion::scaledMs(style::Motion::hoverIn, Look::options().reduceMotion));
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const style::SurfaceTokens &s = style::surface();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        // The pressed fill wins over the hover fill and shows at full strength at once. A disabled
        // cell gets no hover fill, even while its fade is still above 0.
        if (isDown()) {
            paintGround(p, area, Look::color(s.fillHover), 1);
        } else if (m_hover->value() > 0 && isEnabled()) {
            paintGround(p, area, Look::color(s.fillQuiet), m_hover->value());
        }
        // The order decides: disabled comes before the rest, so a checked cell that is disabled
        // still looks disabled.
        const QColor ink = !isEnabled() ? Look::color(s.textDisabled)
            : m_face == Face::send      ? Look::color(s.textBody)
            : isChecked()               ? Look::color(s.textPrimary)
                                        : Look::color(s.textBody);
        p.setPen(ink);
        switch (m_face) {
        case Face::level:
        case Face::send:
            p.setFont(m_font);
            p.drawText(area, Qt::AlignCenter, text());
            break;
        case Face::bold:
        case Face::italic:
        case Face::link: {
            QFont font = this->font();
            font.setPixelSize(15);
            font.setWeight(m_face == Face::bold ? QFont::DemiBold : QFont::Normal);
            font.setItalic(m_face == Face::italic);
            p.setFont(font);
            const QString a = QStringLiteral("A");
            p.drawText(area, Qt::AlignCenter, a);
            if (m_face == Face::link) {
                // A rule under the letter, 2 pixels below its foot, in the disabled ink.
                const QFontMetricsF metrics(font);
                const double width = metrics.horizontalAdvance(a);
                // The baseline of text centred in the cell. With ascent 14 and descent 4 in a 28
                // high cell it is 14 + (14 - 4) / 2 = 19, and the rule's top lies at 21.
                const double base = area.center().y() + (metrics.ascent() - metrics.descent()) / 2;
                p.fillRect(QRectF(area.center().x() - width / 2, base + 2, width, 1),
                           Look::color(s.textDisabled));
            }
            break;
        }
        case Face::list: {
            // Two rows of a dot and a rule, 3 pixels apart, in the quiet ink.
            const QColor quiet = Look::color(s.textQuiet);
            p.setPen(Qt::NoPen);
            p.setBrush(quiet);
            // Dot 3, gap 3 and rule 10 make 16 pixels, centred as one. In a 28 wide cell the dots
            // start at 6 and the rules run from 12 to 22.
            const double left = area.center().x() - (3 + 3 + 10) / 2.0;
            for (const double y : { area.center().y() - 2.5, area.center().y() + 2.5 }) {
                p.drawEllipse(QRectF(left, y - 1.5, 3, 3));
                p.fillRect(QRectF(left + 6, y - 0.5, 10, 1), quiet);
            }
            break;
        }
        }
        if (isChecked() && m_face != Face::send) {
            p.fillRect(QRectF(area.center().x() - 8, area.bottom() - 1, 16, 2),
                       Look::color(s.ruleActive));
        }
    }

private:
    static void paintGround(QPainter &p, const QRectF &area, QColor color, double opacity)
    {
        // The fade scales the token's own alpha instead of replacing it: a colour of alpha 0.5 at
        // hover 0.4 is painted at 0.2. `color` is a copy, so the caller's colour keeps its alpha.
        color.setAlphaF(color.alphaF() * opacity);
        QPainterPath path;
        path.addRoundedRect(area, 6, 6);
        p.fillPath(path, color);
    }

    Face m_face;
    std::optional<MenuCommand> m_command;
    QFont m_font;
    Fade *m_hover;
};

// The divider between the levels and the styles: a 1 × 16 hairline with 8 pixels clear aside.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(17, cellHeight);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(8, (cellHeight - 16) / 2.0, 1, 16),
                   Look::color(style::surface().hairline));
    }
};

// Pixel sizes are whole numbers, so a fractional step size is rounded to the nearest, not cut:
// 14.6 gives 15.
QFont cellFont(double size, QFont::Weight weight)
{
    QFont font = style::systemFont(size, weight);
    font.setPixelSize(int(std::lround(size)));
    return font;
}

} // namespace

// The bar is a child of the viewport, so caret rectangles and the bar's position share one
// coordinate system and need no mapping.
SelectionBar::SelectionBar(NoteBodyTextView &view)
    : QWidget(view.viewport())
    , m_view(&view)
{
    // Neither the bar nor its cells may take the focus: the text view has to keep it, with its
    // selection, while the bar is used.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Accessibility::markToolBar(this);
    auto *layout = new QHBoxLayout(this);
    // The margins come to 14, 10, 14 and 20. panelRect() takes off only the shadow room, which
    // leaves the padding inside the painted panel.
    layout->setContentsMargins(shadowRoom + QMargins(padding, padding, padding, padding));
    layout->setSpacing(2);
    using Face = SelectionCell::Face;
    // The order is a contract: retranslate() pairs names with cells by position, and render()
    // takes cells 0, 1 and 2 as title, section and body.
    const std::pair<Face, MenuCommand> cells[] = {
        { Face::level, MenuCommand::setBlockLevelTitle },
        { Face::level, MenuCommand::setBlockLevelSection },
        { Face::level, MenuCommand::setBlockLevelBody },
        { Face::bold, MenuCommand::toggleBoldface },
        { Face::italic, MenuCommand::toggleItalics },
        { Face::list, MenuCommand::toggleBulletedList },
        { Face::link, MenuCommand::addLink },
    };
    for (const auto &[face, command] : cells) {
        // Dividers go into the layout but not into m_cells, so they do not shift the cell indices.
        if (face == Face::bold)
            layout->addWidget(new Divider(this));
        auto *cell = new SelectionCell(face, command, this);
        connect(cell, &QAbstractButton::clicked, this, [this, cell] {
            PageEditing *editing = this->editing();
            if (!editing)
                return;
            {
                // The command re-renders the selected text, which the view reports as a change
                // of selection: the selection is the same, so the bar stays over it.
                const QScopedValueRollback<bool> acting(m_acting, true);
                // The flag is raised only for this call. It is down again before sync() below, and
                // later selection changes count as the user's.
                editing->performMenuCommand(*cell->command());
            }
            // The view's signals were ignored during the command, so a selection that the command
            // left empty has to be reported to the model here.
            if (!m_view->textCursor().hasSelection())
                m_model.selectionChanged(true, SelectionBarModel::Gesture::keyboard);
            // The bar shows the selection's new state at once, ready for the next command.
            sync();
        });
        layout->addWidget(cell);
        m_cells.append(cell);
    }
    // The send part stays outside m_cells, since it has no menu command. It starts hidden, and
    // render() shows it once there is a target name.
    m_sendDivider = new Divider(this);
    layout->addWidget(m_sendDivider);
    auto *send = new SelectionCell(Face::send, std::nullopt, this);
    connect(send, &QAbstractButton::clicked, this, [this] {
        if (m_send)
            m_send->sendSelection();
    });
    layout->addWidget(send);
    m_sendButton = send;
    m_sendDivider->hide();
    m_sendButton->hide();

    m_dwell.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, before the dwell has passed.
    m_dwell.setTimerType(Qt::PreciseTimer);
    // The model counts in seconds, the timer in milliseconds.
    m_dwell.setInterval(int(SelectionBarModel::dwell * 1000));
    connect(&m_dwell, &QTimer::timeout, this, [this] {
        const double time = now();
        m_model.tick(time);
        // If the model is still waiting after the tick, the timer runs again for what is left.
        // Rounding up matters: with 0.4 ms left, cutting would start a timer of 0 ms and fire too
        // early again, while ceil gives 1 ms.
        if (!m_model.isVisible && m_model.gestureEndedAt) {
            const double left = SelectionBarModel::dwell - (time - *m_model.gestureEndedAt);
            if (left > 0) {
                m_dwell.start(int(std::ceil(left * 1000)));
                return;
            }
        }
        sync();
    });
    m_clock.start();
    // Runs after the loop above, because it names the cells already in m_cells.
    retranslate();
    hide();

    connect(m_view, &QTextEdit::selectionChanged, this, [this] {
        selectionChanged(!m_view->textCursor().hasSelection(), m_view->isSelectingByPointer());
    });
    connect(m_view, &NoteBodyTextView::pointerGestureEnded, this, &SelectionBar::gestureEnded);
    connect(m_view, &NoteBodyTextView::keystroke, this, &SelectionBar::keystroke);
    connect(m_view, &NoteBodyTextView::scrolled, this, &SelectionBar::scrolled);
    connect(m_view, &NoteBodyTextView::resignedKey, this, &SelectionBar::resignedKey);
}

QAbstractButton *SelectionBar::button(int index) const
{
    // An index out of range gives a null pointer, not a failure.
    return m_cells.value(index);
}

QAbstractButton *SelectionBar::sendButton() const
{
    return m_sendButton;
}

QRect SelectionBar::panelRect() const
{
    return rect().marginsRemoved(shadowRoom);
}

void SelectionBar::retranslate()
{
    setAccessibleName(Strings::get(Strings::Key::formatBar));
    // One name for each cell, in the order the constructor adds them. A new cell needs its entry
    // here at the same position, as the loop below runs over the cells.
    const QStringView names[] = {
        Strings::Key::formatTitle, Strings::Key::formatSection, Strings::Key::formatBody,
        Strings::Key::formatBold,  Strings::Key::formatItalic,  Strings::Key::formatBulletedList,
        Strings::Key::formatLink,
    };
    for (qsizetype i = 0; i < m_cells.size(); ++i)
        m_cells.at(i)->setAccessibleName(Strings::get(names[i]));
}

void SelectionBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // A hidden bar needs only its accessible names now; its visible labels are fetched again
        // by render() before it is next shown.
        if (isVisible())
            sync();
    }
    QWidget::changeEvent(event);
}

void SelectionBar::selectionChanged(bool isEmpty, bool byPointer)
{
    // Set while a cell's command runs: the view's signals then come from re-rendering, and passing
    // them on would make the model treat them as a new selection.
    if (m_acting)
        return;
    m_model.selectionChanged(isEmpty,
                             byPointer ? SelectionBarModel::Gesture::pointer
                                       : SelectionBarModel::Gesture::keyboard);
    sync();
}

void SelectionBar::gestureEnded()
{
    m_model.gestureEnded(now());
    // Starting a running timer restarts it, so the dwell is counted from the latest gesture.
    m_dwell.start(int(SelectionBarModel::dwell * 1000));
    sync();
}

void SelectionBar::keystroke(bool escape)
{
    if (escape)
        m_model.dismiss();
    else
        m_model.keystroke();
    sync();
}

void SelectionBar::scrolled()
{
    // The sync() that follows also moves a bar that stays visible, so it keeps to its line as the
    // page scrolls.
    m_model.scrolled(selectionIsOnScreen());
    sync();
}

void SelectionBar::resignedKey()
{
    m_model.resignedKey();
    sync();
}

QRect SelectionBar::firstLineRect() const
{
    // Builds the rectangle from two caret rectangles in viewport coordinates, using cursors of its
    // own so the view's selection is not touched.
    const QTextCursor selection = m_view->textCursor();
    QTextCursor start(m_view->document());
    start.setPosition(selection.selectionStart());
    const QRect from = m_view->cursorRect(start);
    // The first line's selected part ends at the selection's end or at the line's end.
    QTextCursor lineEnd = start;
    lineEnd.movePosition(QTextCursor::EndOfLine);
    QTextCursor end(m_view->document());
    end.setPosition(std::min(lineEnd.position(), selection.selectionEnd()));
    const QRect to = m_view->cursorRect(end);
    // When the end caret falls on another line, its left edge says nothing about this one, and the
    // rectangle shrinks to the start caret. Otherwise carets at 40 and 120 span 40 to 120; min and
    // max below keep the order right when the end lies to the left, as in right-to-left text.
    const int right = to.top() == from.top() ? to.left() : from.left();
    return QRect(QPoint(std::min(from.left(), right), from.top()),
                 QPoint(std::max(from.left(), right), from.bottom()));
}

bool SelectionBar::selectionIsOnScreen() const
{
    if (!m_view->textCursor().hasSelection())
        return true;
    return m_view->viewport()->rect().intersects(firstLineRect());
}

// Centres the panel over the line, 8 pixels above it. A 300 × 36 panel over a line from x 100 to
// 199 with top 200 gets x 0, moved to 8, and y 200 - 8 - 36 = 156. With top 40 and bottom 59, y
// would be -4, so it goes below at 68. The + 1 is there because QRect's right and bottom are the
// last pixels inside.
QPoint SelectionBar::placement(const QRect &line, QSize size, QSize viewport)
{
    const double w = size.width();
    const double h = size.height();
    double x = (line.left() + line.right() + 1) / 2.0 - w / 2;
    double y = line.top() - 8 - h;
    // No room above within the page: below the line.
    if (y < 8)
        y = line.bottom() + 1 + 8;
    x = std::max(x, 8.0);
    // The right limit is applied last and so wins in a narrow viewport: 300 in 310 gives x 2, less
    // than the left margin of 8.
    x = std::min(x, viewport.width() - w - 8);
    return { int(std::lround(x)), int(std::lround(y)) };
}

PageEditing *SelectionBar::editing() const
{
    return m_view->editing();
}

void SelectionBar::render()
{
    // Dereferenced below without a check: sync(), the caller, has already made sure that there is
    // an editing object and a selected range.
    PageEditing *editing = this->editing();
    for (QAbstractButton *cell : m_cells) {
        const MenuCommand command = *static_cast<SelectionCell *>(cell)->command();
        // The link cell is on while the selection holds a link.
        const PageEditing::MenuState state = editing->validate(
            command == MenuCommand::addLink ? MenuCommand::removeLink : command);
        // The command cells are enabled or disabled together, by whether bold is available; only
        // the checked state is asked for each command.
        cell->setEnabled(editing->validate(MenuCommand::toggleBoldface).enabled);
        cell->setChecked(state.checked);
    }
    const DocumentStep step = m_view->look().step;
    auto *title = static_cast<SelectionCell *>(m_cells.at(0));
    auto *section = static_cast<SelectionCell *>(m_cells.at(1));
    auto *body = static_cast<SelectionCell *>(m_cells.at(2));
    // The specimens follow the page's type size up to a cap that fits the 28 pixel cell: a title
    // size of 24 is shown at 17, one of 14 as it is.
    title->setLabel(Strings::get(Strings::Key::formatTitle),
                    cellFont(std::min(step.titleSize(), 17.0), QFont::DemiBold));
    section->setLabel(Strings::get(Strings::Key::formatSection),
                      cellFont(std::min(step.sectionSize(), 15.0), QFont::DemiBold));
    body->setLabel(Strings::get(Strings::Key::formatBody), cellFont(12, QFont::Normal));

    const std::optional<QString> target = m_send ? m_send->sendTargetName() : std::nullopt;
    auto *send = static_cast<SelectionCell *>(m_sendButton);
    if (target) {
        send->setLabel(*target, cellFont(12, QFont::Medium));
        const QString tip = Strings::format(Strings::Key::formatSendTo, { *target });
        send->setToolTip(tip);
        send->setAccessibleName(tip);
    }
    // Visibility is set before the layout is measured, since hidden items take no room in it.
    m_sendDivider->setVisible(target.has_value());
    send->setVisible(target.has_value());
    // The size the cells ask for now, also while the bar is hidden (a hidden widget's layout
    // does not act on its own).
    layout()->invalidate();
    layout()->activate();
    resize(sizeHint());
}

// The one place that shows the bar, and it can be called at any time: it works from the current
// state alone. The handlers call it after each change to the model.
void SelectionBar::sync()
{
    const PageEditing *editing = this->editing();
    if (!m_model.isVisible || !editing || !editing->selectedRange()) {
        hide();
        return;
    }
    // Has to come before the placement: it resizes the bar, and panelRect() reads that size.
    render();
    const QRect panel = panelRect();
    const QPoint at = placement(firstLineRect(), panel.size(), m_view->viewport()->size());
    // The placement is the panel's, but move() takes the widget's corner. The panel starts at (10,
    // 6) inside, so a panel meant for (100, 50) puts the widget at (90, 44).
    move(at - panel.topLeft());
    show();
    raise();
}

void SelectionBar::paintEvent(QPaintEvent *)
{
    const style::SurfaceTokens &s = style::surface();
    const bool paper = Look::isPaper();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(panelRect());
    // The shadow: a soft blur under the panel, moved down, as layered rounded rectangles.
    const style::Shadow shadow = paper
        ? style::Shadow { QColor(style::Elevation::warm.red(), style::Elevation::warm.green(),
                                 style::Elevation::warm.blue(), int(0.14 * 255)),
                          6, 4 }
        : style::Shadow { QColor(0, 0, 0, int(0.44 * 255)), 8, 6 };
    const int steps = int(shadow.radius);
    // Each layer is faint and they add up towards the middle, which makes the soft edge. In the
    // dark look 8 layers of alpha about 0.05 grow by up to 4 pixels a side; moved down 6, the
    // lowest ends 10 below the panel, inside the 16 pixels of room. A larger radius or offset must
    // still fit shadowRoom, or the widget's edge cuts it.
    for (int i = steps; i >= 1; --i) {
        QColor c = shadow.color;
        c.setAlphaF(shadow.color.alphaF() / steps * 0.9);
        QPainterPath ring;
        ring.addRoundedRect(
            panel.translated(0, shadow.y).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
            8 + i / 2.0, 8 + i / 2.0);
        p.fillPath(ring, c);
    }
    QPainterPath shape;
    shape.addRoundedRect(panel, 8, 8);
    p.fillPath(shape, Look::color(s.ink600));
    QPainterPath edge;
    // Half a pixel in, with the radius reduced to match, so the 1 pixel pen lies wholly inside the
    // panel and follows its corners.
    edge.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    p.setPen(QPen(Look::color(s.strokeQuiet), 1));
    p.drawPath(edge);
}

} // namespace Quillora

#include "moc_SelectionBar.cpp"
