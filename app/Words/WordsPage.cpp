#include "Words/WordsPage.h"

#include "Kit/Buttons.h"
#include "Kit/Rules.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

namespace Quillora {

WordsPage::WordsPage(Room room, const QString &title, const QString &actionLabel,
                     std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_action = new TextButton(actionLabel, TextButton::primary());
    m_action->setAccessibleName(actionLabel);
    connect(m_action, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    m_header = new PageHeader(Rooms::title(room), title, QString(), {}, m_action);
    column->addWidget(m_header);
    auto *rule = new SignatureRule(Rooms::signatureSeed(room), false);
    column->addWidget(rule);
    column->addSpacing(topPadding);
}

void WordsPage::setContent(QWidget *content)
{
    static_cast<QVBoxLayout *>(layout())->addWidget(content, 1);
}

SortAccessory::SortAccessory(bool alphabetical, QWidget *parent)
    : IconButton(QStringLiteral("arrow.up.arrow.down"), label(alphabetical), false, parent)
    , m_alphabetical(alphabetical)
{
    connect(this, &QAbstractButton::clicked, this, [this] { setAlphabetical(!m_alphabetical); });
}

QString SortAccessory::label(bool alphabetical)
{
    return alphabetical ? QStringLiteral("Sort by newest first") : QStringLiteral("Sort A to Z");
}

void SortAccessory::setAlphabetical(bool alphabetical)
{
    if (m_alphabetical == alphabetical)
        return;
    m_alphabetical = alphabetical;
    setAccessibleName(label(alphabetical));
    setToolTip(label(alphabetical));
    Q_EMIT alphabeticalChanged(alphabetical);
}

RowMenu *makeClusterMenu(QMenu *menu, QWidget *parent)
{
    return new RowMenu(QStringLiteral("More"), menu, parent);
}

QScrollArea *WordsPage::startColumn(QWidget *column, QVBoxLayout *layout, QWidget *card)
{
    // A row, not an alignment: a row asks the card for its height at the width the card really
    // gets (its maximum), where the column alone would ask at its own, wider width and give the
    // card too little height.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(card, 1);
    row->addStretch(0);
    layout->addLayout(row);
    layout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keyboard users move through the card's own controls; the area follows the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(column);
    // setWidget() turns the column's background filling on.
    column->setAutoFillBackground(false);
    return scroll;
}

} // namespace Quillora
