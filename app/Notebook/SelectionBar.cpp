#include "SelectionBar.h"

#include "NoteBodyTextView.h"
#include "PageEditor.h"

#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace Quillora {

SelectionBar::SelectionBar(NoteBodyTextView *view)
    : QWidget(view->viewport())
    , m_view(view)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const std::pair<const char *, QStringView> actions[] = {
        { "B", u"toggleBoldface:" },
        { "I", u"toggleItalics:" },
        { "</>", u"toggleInlineCode:" },
        { "Link", u"addLink:" },
    };
    for (const auto &[label, selector] : actions) {
        auto *button = new QToolButton(this);
        button->setText(QString::fromUtf8(label));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        const QString name = selector.toString();
        connect(button, &QToolButton::clicked, this, [this, name] {
            if (PageEditor *editor = m_view->editor())
                editor->performSelector(name);
        });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    m_dwell.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, before the dwell has passed.
    m_dwell.setTimerType(Qt::PreciseTimer);
    m_dwell.setInterval(int(SelectionBarModel::dwell * 1000));
    connect(&m_dwell, &QTimer::timeout, this, [this] {
        const double time = now();
        m_model.tick(time);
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
    hide();
}

QToolButton *SelectionBar::button(int index) const
{
    return m_buttons.value(index);
}

void SelectionBar::selectionChanged(bool isEmpty, bool byPointer)
{
    m_model.selectionChanged(isEmpty,
                             byPointer ? SelectionBarModel::Gesture::pointer
                                       : SelectionBarModel::Gesture::keyboard);
    sync();
}

void SelectionBar::gestureEnded()
{
    m_model.gestureEnded(now());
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
    m_model.scrolled(selectionIsOnScreen());
    sync();
}

void SelectionBar::resignedKey()
{
    m_model.resignedKey();
    sync();
}

bool SelectionBar::selectionIsOnScreen() const
{
    QTextCursor start = m_view->textCursor();
    start.setPosition(m_view->textCursor().selectionStart());
    const QRect rect = m_view->cursorRect(start);
    return m_view->viewport()->rect().intersects(rect);
}

void SelectionBar::sync()
{
    if (!m_model.isVisible) {
        hide();
        return;
    }
    QTextCursor start = m_view->textCursor();
    start.setPosition(m_view->textCursor().selectionStart());
    const QRect caret = m_view->cursorRect(start);
    adjustSize();
    const int x = std::clamp(caret.left(), 0, std::max(0, m_view->viewport()->width() - width()));
    const int y = std::max(0, caret.top() - height() - 6);
    move(x, y);
    show();
    raise();
}

} // namespace Quillora
