#include "app/Home/HomeRoom.h"

#include "Base/Clock.h"
#include "Home/HomeModel.h"
#include "Interface/Strings.h"
#include "app/Kit/KeyedText.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Heatmap.h"
#include "app/Kit/KeyCaps.h"
#include "app/Kit/Paint.h"
#include "app/Kit/Rules.h"
#include "Onboarding/ReadinessStore.h"
#include "Onboarding/RequirementCopy.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/ShellModel.h"
#include "app/Shell/WindowActions.h"
#include "Usage/UsageModel.h"
#include "Usage/UsageSummary.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>

namespace Quillora {

namespace {

// The ground of the home card and the usage card: ink 900 at 0.94 with a hairline inside the
// edge, radius 12, and a soft shadow below, 30 points of blur 14 points down. The card paints its
// shadow on the room beneath it, from a picture blurred once for its size: a drop shadow effect
// would blur a picture of the card and all on it at every paint, at every return to the room.
class CardGround final : public QWidget {
public:
    explicit CardGround(QWidget *parent)
        : QWidget(parent)
    {
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Painted with the room's own paint, before the cards on it.
        if (watched == parentWidget() && event->type() == QEvent::Paint && isVisible()) {
            QPainter p(parentWidget());
            m_shadow.paint(p, QRectF(geometry()), 12, shadow);
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        const auto &s = style::surface();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ground = Look::color(s.ink900);
        ground.setAlphaF(ground.alphaF() * 0.94f);
        p.setPen(Qt::NoPen);
        p.setBrush(ground);
        p.drawPath(Paint::rounded(QRectF(rect()), 12));
        Paint::strokeInside(p, QRectF(rect()), 12, 1, Look::color(s.hairline));
    }

    // The shadow reaches past the card: where it was and where it goes are painted again.
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        shadowMoved(QRect(event->oldPos(), size()));
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        shadowMoved(QRect(pos(), event->oldSize()));
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        shadowMoved(geometry());
    }
    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        shadowMoved(geometry());
    }

private:
    static QRect shadowArea(const QRect &card)
    {
        const int margin = int(std::ceil(shadow.radius * shadowReach));
        return card.adjusted(-margin, -margin + int(shadow.y), margin,
                             margin + int(std::ceil(shadow.y)));
    }
    void shadowMoved(const QRect &before)
    {
        parentWidget()->update(QRegion(shadowArea(before)) | shadowArea(geometry()));
    }

    static inline const style::Shadow shadow { QColor(0, 0, 0, 153), 30, 14 };
    static constexpr double shadowReach = 1.5;
    Paint::ShadowCache m_shadow { shadowReach };
};

// Lays its widgets out left to right, as words on a line, and starts a new line where the next
// one would run past the right edge; the items of a line are centred on it.
class FlowBox final : public QLayout {
public:
    explicit FlowBox(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    ~FlowBox() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // On one line.
    QSize sizeHint() const override
    {
        QSize size;
        for (const QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            size.rwidth() += item->sizeHint().width();
            size.setHeight(std::max(size.height(), item->sizeHint().height()));
        }
        return size.grownBy(contentsMargins());
    }
    // The widest item alone on its line.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem *item : m_items) {
            if (!item->isEmpty())
                size = size.expandedTo(item->sizeHint());
        }
        return size.grownBy(contentsMargins());
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Places the items in `rect` (when `place`); the height they take.
    int arrange(const QRect &rect, bool place) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        int x = area.x();
        int y = area.y();
        int lineHeight = 0;
        QList<std::pair<QLayoutItem *, QRect>> line;
        const auto endLine = [&] {
            if (place) {
                for (const auto &[item, box] : line)
                    item->setGeometry(QRect(box.x(), y + (lineHeight - box.height()) / 2,
                                            box.width(), box.height()));
            }
            line.clear();
        };
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize size = item->sizeHint();
            if (x > area.x() && x + size.width() > area.x() + area.width()) {
                endLine();
                y += lineHeight;
                x = area.x();
                lineHeight = 0;
            }
            line.append({ item, QRect(QPoint(x, 0), size) });
            x += size.width();
            lineHeight = std::max(lineHeight, size.height());
        }
        endLine();
        return y + lineHeight - rect.y() + contentsMargins().bottom();
    }

    QList<QLayoutItem *> m_items;
};

QWidget *figure(const QString &value, const QString &label, QWidget *parent)
{
    const auto &s = style::surface();
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *number = new TokenLabel(value, style::TypeStyle::Title, s.textPrimary, box);
    number->setAlignment(Qt::AlignRight);
    auto *caption = new TokenLabel(label.toUpper(), style::TypeStyle::Caption, s.textQuiet, box);
    caption->setAlignment(Qt::AlignRight);
    layout->addWidget(number);
    layout->addWidget(caption);
    // One element for assistive technology: the value and the label as written.
    box->setAccessibleName(value + u' ' + label);
    Accessibility::markSingleText(box);
    return box;
}

} // namespace

KeyedSentence::KeyedSentence(style::TypeStyle type, const style::Pair &color, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_color(&color)
{
    new FlowBox(this);
    // Read as the sentence it is, the keys in their words, not as a row of words and chips.
    Accessibility::markSingleText(this);
}

void KeyedSentence::setText(const QString &text)
{
    if (text == m_text && layout()->count() > 0)
        return;
    m_text = text;
    QLayout *box = layout();
    while (QLayoutItem *item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // One label per word, each with the space after it, so the sentence wraps between words and
    // a long key name never pushes the rest out of the card.
    QString accessible;
    for (const SentencePart &part : sentenceParts(text)) {
        accessible += part.text;
        if (part.kind == SentencePart::Kind::key) {
            box->addWidget(new KeyChip(part.text, false, false, this));
            continue;
        }
        static const QRegularExpression word(QStringLiteral("\\s*\\S+\\s*|\\s+"));
        for (QRegularExpressionMatchIterator it = word.globalMatch(part.text); it.hasNext();)
            box->addWidget(new TokenLabel(it.next().captured(), m_type, *m_color, this));
    }
    setAccessibleName(accessible);
}

HomeRoom::HomeRoom(ReadinessStore &readiness, const DictationKeyLabel &key, SettingsWords words,
                   const UsageModel &usage, SharedNotNull<Clock> clock, ShellModel &shell,
                   WindowActions &actions, QWidget *parent)
    : RoomView(Room::home, parent)
    , m_readiness(readiness)
    , m_key(key)
    , m_words(std::move(words))
    , m_usage(usage)
    , m_clock(std::move(clock))
    , m_shell(shell)
    , m_actions(actions)
{
    const auto &s = style::surface();

    // The home card.
    m_card = new CardGround(this);
    m_card->setFixedWidth(420);
    auto *card = new QVBoxLayout(m_card);
    card->setContentsMargins(32, 32, 32, 32);
    card->setSpacing(0);
    card->addWidget(new TokenLabel(Rooms::title(Room::home).toUpper(), style::TypeStyle::Caption,
                                   s.textQuiet, m_card));
    card->addSpacing(12);
    m_stateLine = new KeyedSentence(style::TypeStyle::Display, s.textPrimary, m_card);
    m_stateLine->setContentsMargins(-4, 0, 0, 0);
    card->addWidget(m_stateLine);
    m_subline = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textQuiet, m_card);
    m_subline->setWordWrap(true);
    m_subline->setContentsMargins(0, 8, 0, 0);
    card->addWidget(m_subline);
    // The gaps ride on the widgets, so a hidden subline takes its gap with it.
    auto *newNoteRow = new QWidget(m_card);
    auto *newNoteBox = new QVBoxLayout(newNoteRow);
    newNoteBox->setContentsMargins(0, 32, 0, 0);
    m_newNote
        = new TextButton(Strings::get(Strings::Key::newNote), TextButton::secondary(), newNoteRow);
    Look::keyedText(m_newNote, Strings::Key::newNote);
    newNoteBox->addWidget(m_newNote, 0, Qt::AlignLeft);
    card->addWidget(newNoteRow);
    connect(m_newNote, &QAbstractButton::clicked, this, [this] {
        // The room changes at once; the note arrives when the notes room has made it.
        m_shell.go(Room::notes);
        m_actions.trigger(MenuCommand::newNote);
    });

    m_repair = new QWidget(m_card);
    auto *repair = new QVBoxLayout(m_repair);
    repair->setContentsMargins(0, 16, 0, 0);
    repair->setSpacing(12);
    m_repairGuidance
        = new TokenLabel(QString(), style::TypeStyle::Secondary, s.textQuiet, m_repair);
    m_repairGuidance->setWordWrap(true);
    m_repairButton = new TextButton(QString(), TextButton::primary(), m_repair);
    repair->addWidget(m_repairGuidance);
    repair->addWidget(m_repairButton, 0, Qt::AlignLeft);
    card->addWidget(m_repair);
    connect(m_repairButton, &QAbstractButton::clicked, this, [this] {
        const std::optional<Requirement> broken = m_readiness.readiness().mostUrgent();
        if (!broken)
            return;
        m_readiness.setFocusedRequirement(broken);
        m_shell.go(Room::settings);
    });

    m_totals = new QWidget(this);
    new QHBoxLayout(m_totals);
    // The usage card: the section title over the activity map of the days read last.
    m_usageCard = new CardGround(this);
    auto *usageBox = new QVBoxLayout(m_usageCard);
    usageBox->setContentsMargins(24, 24, 24, 24);
    usageBox->setSpacing(12);
    m_usageTitle = new TokenLabel(QString(), style::TypeStyle::Caption, s.textQuiet, m_usageCard);
    usageBox->addWidget(m_usageTitle, 0, Qt::AlignLeft);
    m_heatmap = new Heatmap(m_usageCard);
    m_heatmap->setClock(m_clock, LocalCalendar::current());
    // Past midnight the map shows the new day, and the count of days since installing grows.
    connect(m_heatmap, &Heatmap::todayChanged, this, &HomeRoom::refreshFootnote);
    usageBox->addWidget(m_heatmap, 0, Qt::AlignLeft);
    // Quiet rather than disabled ink: the disabled ink fails the contrast text needs (2.6:1).
    m_footnote = new TokenLabel(QString(), style::TypeStyle::Numeral, s.textQuiet, this);

    // The card sits at the middle of the leading side; the totals in the top trailing corner,
    // the usage card in the bottom trailing one, the footnote in the bottom leading one.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(48, 0, 48, 0);
    grid->setSpacing(0);
    grid->addItem(new QSpacerItem(0, 44, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 1);
    grid->addWidget(m_totals, 1, 1, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(m_footnote, 3, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(m_usageCard, 3, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->addItem(new QSpacerItem(0, 32, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 1);
    // The card is centred in the room's whole height, over the other layers' rows.
    grid->addWidget(m_card, 0, 0, 5, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    connect(&m_readiness, &ReadinessStore::readinessChanged, this, &HomeRoom::refresh);
    connect(&m_key, &DictationKeyLabel::textChanged, this, &HomeRoom::refresh);
    connect(&m_usage, &UsageModel::changed, this, &HomeRoom::refreshUsage);
    refresh();
    refreshUsage();
}

void HomeRoom::refresh()
{
    const HomeModel home(m_readiness.readiness(), {}, false, QDateTime::currentDateTime(),
                         NoteCalendar::Calendar());
    const QString key = m_key.text();
    m_stateLine->setText(home.stateLine(key));
    const std::optional<Requirement> broken = home.brokenRequirement();
    m_subline->setVisible(!broken);
    m_newNote->parentWidget()->setVisible(!broken);
    m_repair->setVisible(broken.has_value());
    if (broken) {
        const RequirementStatus status = m_readiness.readiness()[*broken];
        const RequirementPresentation presentation
            = RequirementCopy::presentation(*broken, status, m_words);
        m_repairGuidance->setText(presentation.note.value_or(m_words.location(*broken)));
        m_repairButton->setText(RequirementCopy::repairMenuTitle(*broken, status));
        m_repairButton->setAccessibleName(m_repairButton->text());
        m_repairButton->updateGeometry();
    } else {
        m_subline->setText(home.stateSubline(key));
    }
    alignPolling();
}

const QList<UsageDay> &HomeRoom::usageDays() const
{
    return m_usage.days();
}

void HomeRoom::refreshUsage()
{
    const QList<UsageDay> &days = m_usage.days();
    const UsageSummary summary = UsageSummary::of(days);
    const bool used = summary.daysUsed > 0;

    auto *totals = static_cast<QHBoxLayout *>(m_totals->layout());
    while (QLayoutItem *item = totals->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    totals->setContentsMargins(0, 0, 0, 0);
    totals->setSpacing(32);
    if (used) {
        totals->addWidget(figure(QLocale().toString(summary.totalWords),
                                 Strings::get(Strings::Key::usageWords), m_totals),
                          0, Qt::AlignTop);
        totals->addWidget(figure(QString::number(summary.daysUsed),
                                 Strings::get(summary.daysUsed == 1 ? Strings::Key::usageDay
                                                                    : Strings::Key::usageDays),
                                 m_totals),
                          0, Qt::AlignTop);
        if (summary.wordsPerMinute() > 0)
            totals->addWidget(figure(QString::number(summary.wordsPerMinute()),
                                     Strings::get(Strings::Key::usageWordsAMinute), m_totals),
                              0, Qt::AlignTop);
    }
    m_totals->setVisible(used);

    if (used) {
        m_usageTitle->setText(Strings::get(Strings::Key::usageSectionTitle).toUpper());
        // A fresh set of days leaves nothing hovered.
        m_heatmap->setDays(days, summary.busiestDayWords, summary.firstDay);
    }
    m_usageCard->setVisible(used);
    refreshFootnote();
}

void HomeRoom::refreshFootnote()
{
    const UsageSummary summary = UsageSummary::of(m_usage.days());
    if (summary.firstDay) {
        const LocalCalendar calendar = LocalCalendar::current();
        const qint64 days = calendar.date(*summary.firstDay).daysTo(calendar.date(m_clock->now()));
        const std::int64_t count = std::max<qint64>(days, 0) + 1;
        // On the first day the count is one, and one day is said in the singular.
        m_footnote->setText(Strings::format(count == 1 ? Strings::Key::usageFieldCaptionFirstDay
                                                       : Strings::Key::usageFieldCaption,
                                            { count, std::int64_t(summary.daysUsed) }));
    }
    m_footnote->setVisible(summary.firstDay.has_value());
}

void HomeRoom::didActivate(bool first)
{
    // The usage card's captions are the interface's words, in the language of the moment.
    if (first)
        Look::onLanguageChange(this, [this] { refreshUsage(); });
    // Every visit draws the map up to today.
    refreshUsage();
    alignPolling();
}

void HomeRoom::didDeactivate()
{
    alignPolling();
}

void HomeRoom::alignPolling()
{
    // A card that says dictation works shows no requirement and polls nothing (a dictation
    // checks what it needs when it starts); one that asks for a repair watches what it asks for,
    // so the repair is seen while the room is on screen.
    std::set<Requirement> shown;
    if (isActive()) {
        if (const std::optional<Requirement> broken = m_readiness.readiness().mostUrgent())
            shown.insert(*broken);
    }
    m_readiness.showRequirements(this, std::move(shown));
}

} // namespace Quillora

#include "moc_HomeRoom.cpp"
