/*
 * Lists the named tools with buttons that can't be pressed yet, and explains in three numbered
 * steps how any other tool connects through a local address. The constructor builds all of it
 * once; after that the copy button is the one part that changes. A click runs copyAddress(), which
 * passes the address to the copy function, shows a confirmation through setCopied() and has the
 * clock take it back later. The small helper widgets look up their colours while painting, so a
 * repaint is enough to pick up a new appearance.
 */
#include "app/Settings/Pages/ConnectorsSettingsView.h"

#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Icons.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "app/Settings/Pages/PageBlocks.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace Quillora {

namespace {

// The 32-point tile of a named tool: a quiet rounded square with the extension symbol.
class ToolTile final : public QWidget {
public:
    explicit ToolTile(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Look::color(style::surface().fillQuiet));
        p.drawPath(Paint::rounded(QRectF(rect()), 8));
        Icons::draw(p, QRectF(rect()), QStringLiteral("puzzlepiece.extension"), 14,
                    Look::color(style::surface().textQuiet));
    }
};

// The recessed well the address sits in.
class AddressWell final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves each edge in by half a pixel: 200 by 40 becomes 199 by 39, starting at 0.5. A
        // one-wide outline along it then covers whole pixels instead of blurring across two.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Qt paints children after their parent, so both layers lie beneath the address label and
        // the copy button.
        Paint::recessedWellBehind(p, r, 8);
        Paint::recessedWellOver(p, r, 8, false);
    }
};

// A numbered step: the number in a 16-wide box, then the text and any extra content. The number
// is painted on the step's baseline rather than shown as a label of its own: the step is read as
// "Step 1", and a screen reader never reads the numeral beside it.
class Step final : public QWidget {
public:
    // `extra` may be null. Otherwise the layout makes it a child of the step, which then owns it.
    Step(int number, const QString &text, QWidget *extra)
        : m_number(QString::number(number))
    {
        setAccessibleName(QStringLiteral("Step ") + m_number);
        Accessibility::markGroup(this);
        auto *layout = new QHBoxLayout(this);
        // The left margin of 16 + 8 = 24 keeps a strip free in which paintEvent() draws the
        // number; no widget holds that place.
        layout->setContentsMargins(numberWidth + spacing, 0, 0, 0);
        layout->setSpacing(0);
        auto *column = new QVBoxLayout;
        column->setSpacing(8);
        m_text = new TokenLabel(text, style::TypeStyle::Secondary, style::surface().textBody);
        m_text->setWordWrap(true);
        PageBlocks::keepWrappedHeight(m_text);
        column->addWidget(m_text);
        if (extra) {
            // Beside a stretch, so a narrower maximum keeps the content at the leading edge.
            auto *line = new QHBoxLayout;
            line->addWidget(extra, 1);
            line->addStretch(0);
            column->addLayout(line);
        }
        layout->addLayout(column, 1);
        // The number is painted by hand, so the step itself has to ask for a repaint when the look
        // changes.
        Look::onChange(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QFont numeral = style::font(style::TypeStyle::Numeral);
        p.setFont(numeral);
        p.setPen(Look::color(style::surface().textQuiet));
        // On the first line's baseline of the step's text.
        const int baseline = m_text->y() + QFontMetrics(m_text->font()).ascent();
        const int x = layoutDirection() == Qt::RightToLeft
            ? width() - QFontMetrics(numeral).horizontalAdvance(m_number)
            : 0;
        // drawText at a point takes y as the baseline, not the top. The label is a direct child of
        // the step, as layouts are not widgets, so its y() needs no conversion: at y 0 with an
        // ascent of 12, the number sits on 12.
        p.drawText(QPoint(x, baseline), m_number);
    }

private:
    // This reserves room but does not clip: a number wider than 16 would run into the spacing of 8
    // and then into the text.
    static constexpr int numberWidth = 16;
    static constexpr int spacing = 8;
    QString m_number;
    TokenLabel *m_text = nullptr;
};

QWidget *step(int number, const QString &text, QWidget *extra = nullptr)
{
    return new Step(number, text, extra);
}

} // namespace

ConnectorRow::ConnectorRow(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    // With no vertical margins the layout centres the 32-high tile, leaving (56 - 32) / 2 = 12
    // above and below it.
    setFixedHeight(56);
    // One element, read once: its name, its state and its button are all in this sentence.
    setAccessibleName(QStringLiteral("Connect to ") + name + QStringLiteral(". Not live yet."));
    Accessibility::markSingleText(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(12);
    layout->addWidget(new ToolTile(this));
    auto *title = new TokenLabel(name, style::TypeStyle::Body, style::surface().textPrimary);
    layout->addWidget(title);
    layout->addStretch(1);
    // The stretch can shrink to nothing beside a long name; this fixed gap remains.
    layout->addSpacing(4);
    layout->addWidget(new TokenLabel(QStringLiteral("Not live yet"), style::TypeStyle::Secondary,
                                     style::surface().textQuiet));
    m_connect = new TextButton(QStringLiteral("Connect"), TextButton::secondary());
    m_connect->setAccessibleName(QStringLiteral("Connect to ") + name);
    m_connect->setEnabled(false);
    // Never reached by the keyboard: there is nothing behind it yet.
    m_connect->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_connect);
}

// The steps and cards are created without parents and get one when their layout is placed in a
// widget, so each has to be added somewhere below.
ConnectorsSettingsView::ConnectorsSettingsView(SharedNotNull<Clock> clock,
                                               std::function<void(const QString &)> copy,
                                               QWidget *parent)
    : SettingsPageView(SettingsPage::connectors, parent)
    , m_clock(std::move(clock))
    , m_put(std::move(copy))
{
    // From here on m_put is never empty, which is why copyAddress() calls it without a check.
    if (!m_put)
        m_put = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    setMaximumWidth(600);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(32);

    page->addLayout(PageBlocks::note(
        QStringLiteral("Another app on this computer can ask Quillora for your notes and your "
                       "dictation, and write back into them. You choose the tool and you approve "
                       "it — and you can take it away again."),
        style::TypeStyle::Body, style::surface().textBody, 520));

    // The named tools.
    QVBoxLayout *tools = PageBlocks::block(page, QStringLiteral("Named tools"));
    m_tools = new RowCard;
    // The rows follow the order of the list, so a name added there gets its row here without
    // further change.
    for (const QString &name : ConnectorCopy::tools)
        m_tools->addRow(new ConnectorRow(name));
    tools->addWidget(m_tools);
    tools->addLayout(PageBlocks::note(
        QStringLiteral("Connecting will be one click: press Connect, approve Quillora in the "
                       "tool, and it is done. None of it is live yet — nothing is shared with "
                       "anything, and no button here will pretend otherwise."),
        style::TypeStyle::Secondary, style::surface().textQuiet, 600));

    // Anything else.
    QVBoxLayout *other = PageBlocks::block(page, QStringLiteral("Anything else"));
    auto *card = new Ground(Ground::Kind::Card, 12);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *intro = new TokenLabel(
        QStringLiteral("Anything that speaks MCP — the Model Context Protocol — connects with an "
                       "address instead of a button."),
        style::TypeStyle::Body, style::surface().textBody);
    intro->setWordWrap(true);
    PageBlocks::keepWrappedHeight(intro);
    column->addWidget(intro);

    m_well = new AddressWell;
    // On a page 600 wide the card's margins and the number strip leave 600 - 32 - 24 = 544. The
    // well stops at 496, and the other 48 stay empty beside it.
    m_well->setMaximumWidth(496);
    m_wellRow = new QHBoxLayout(m_well);
    m_wellRow->setContentsMargins(12, 4, 4, 4);
    m_wellRow->setSpacing(8);
    m_address = new TokenLabel(ConnectorCopy::address.toString(), style::TypeStyle::Mono,
                               style::surface().textBody);
    // Lets the user select the address by mouse or keyboard, so it can also be copied without the
    // button.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_address->setAccessibleName(ConnectorCopy::address.toString());
    m_wellRow->addWidget(m_address);
    m_wellRow->addStretch(1);
    m_copy = new IconButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy the address"));
    connect(m_copy, &QAbstractButton::clicked, this, [this] { copyAddress(); });
    m_wellRow->addWidget(m_copy);

    // The well is complete by now but still has no parent; the step takes it in below its text.
    column->addWidget(step(1, QStringLiteral("Copy Quillora's address."), m_well));
    column->addWidget(
        step(2, QStringLiteral("In that tool, add a custom MCP server and paste it in.")));
    column->addWidget(step(3, QStringLiteral("Approve Quillora when the tool asks for access.")));
    column->addWidget(new Hairline(Qt::Horizontal));
    auto *caption = new TokenLabel(
        QStringLiteral("This is the address Quillora will listen on. Nothing answers it today — "
                       "copying it now is safe, and it will start working without changing."),
        style::TypeStyle::Caption, style::surface().textQuiet);
    caption->setWordWrap(true);
    PageBlocks::keepWrappedHeight(caption);
    column->addWidget(caption);
    other->addWidget(card);
    // Takes up spare height, so the blocks stay together at the top.
    page->addStretch(1);
}

// Each call copies, but a new confirmation starts only when none is showing. With clicks at 0, 1
// and 2 seconds, all three copy; the first confirmation ends at 1.6, and the third click starts
// another that ends at 3.6.
void ConnectorsSettingsView::copyAddress()
{
    m_put(ConnectorCopy::address.toString());
    // A second click while the confirmation shows copies again; the confirmation still ends
    // 1.6 s after the first.
    if (m_copied)
        return;
    setCopied(true);
    // Scheduled after the confirmation is on, so the call that ends it can't come first and leave
    // it showing. The timer is kept in a member because it has to last beyond this function.
    m_reset = m_clock->schedule(ConnectorCopy::copiedSeconds, this, [this] { setCopied(false); });
}

// The one place that changes m_copied after construction. Flag and button change together, so
// isShowingCopied() agrees with what the button shows.
void ConnectorsSettingsView::setCopied(bool copied)
{
    m_copied = copied;
    // The confirmation comes in quickly and goes more slowly, as a hover does.
    m_copy->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                      copied ? QStringLiteral("Copied") : QStringLiteral("Copy the address"),
                      style::Motion::hoverMs(copied, Look::options().reduceMotion));
}

} // namespace Quillora

#include "moc_ConnectorsSettingsView.cpp"
