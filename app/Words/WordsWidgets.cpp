/*
 * Supplies the small pieces the words rooms build their rows and sections from: a text field in a
 * well, padded holders, section heads and a Return handler. Most are assembled once from kit
 * widgets and returned without a parent, so the caller has to place them in a layout. Two event
 * filters do the work at run time: WellField watches its line edit to mirror the focus, and
 * ReturnCommits takes Return before the edit sees it.
 */
#include "app/Words/WordsWidgets.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Rules.h"
#include "app/Words/WordsList.h"
#include "app/Words/WordsPage.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>

namespace Quillora {

WellField::WellField(const QString &accessibleName, style::TypeStyle type, const style::Pair &ink,
                     Qt::Alignment alignment, QWidget *parent)
    : Ground(Kind::Well, 8, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setAccessibleName(accessibleName);
    m_edit->setFont(style::font(type));
    m_edit->setAlignment(alignment | Qt::AlignVCenter);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Keeps the address of `ink`, not a copy, so the pair passed in must outlive the field; a
    // temporary would dangle. It runs once now and is handed to Look::onChange to pick up later
    // colours.
    const auto repaint = [this, tint = &ink] {
        QPalette palette = m_edit->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Look::color(*tint));
        m_edit->setPalette(palette);
    };
    repaint();
    Look::onChange(this, repaint);
    m_edit->setAutoFillBackground(false);
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);
    setFixedHeight(28);
    // Focus given to the well lands in the edit, whose focus events then come back through the
    // filter above.
    setFocusProxy(m_edit);
}

bool WellField::eventFilter(QObject *watched, QEvent *event)
{
    // Only observes: the event still goes on, so the edit handles its own focus as usual.
    if (watched == m_edit
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocused(event->type() == QEvent::FocusIn);
    return Ground::eventFilter(watched, event);
}

namespace WordsWidgets {

QWidget *padded(QWidget *content, int top, int bottom)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(WordsList::sidePadding, top, WordsList::sidePadding, bottom);
    row->setSpacing(0);
    // Replaces any maximum the content came with, such as the one quietLine() sets.
    content->setMaximumWidth(WordsList::columnWidth);
    row->addWidget(content, 1);
    row->addStretch(0);
    return holder;
}

QWidget *quietLine(const QString &text, int maxWidth)
{
    auto *label = new TokenLabel(text, style::TypeStyle::Secondary, style::surface().textQuiet);
    label->setWordWrap(true);
    label->setMaximumWidth(maxWidth);
    return label;
}

QWidget *sectionHead(const QString &title, const QString &line, bool alphabetical,
                     std::function<void(bool)> sort, const QString &addLabel,
                     std::function<void()> add)
{
    auto *head = new QWidget;
    auto *column = new QVBoxLayout(head);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *accessory = new SortAccessory(alphabetical);
    // `sort` and `add` are called unchecked, so neither may be empty. The starting order is set in
    // the constructor, so `sort` first runs on a real change.
    QObject::connect(accessory, &SortAccessory::alphabeticalChanged, head,
                     [sort = std::move(sort)](bool on) { sort(on); });
    auto *button = new TextButton(addLabel, TextButton::quiet(style::TypeStyle::Secondary));
    button->setAccessibleName(addLabel);
    QObject::connect(button, &QAbstractButton::clicked, head, [add = std::move(add)] { add(); });
    column->addWidget(new SectionHeaderRow(title, { accessory, button }));
    column->addWidget(quietLine(line, 496));
    return head;
}

} // namespace WordsWidgets

namespace {

// Return in an open row's field commits it, and the key ends there. A line edit passes Return on
// to its parents once it has reported it, and among them is the list, which takes Return as
// "open the current row": the row just closed would open again, or another one would.
class ReturnCommits final : public QObject {
public:
    ReturnCommits(QLineEdit *edit, std::function<void()> commit)
        : QObject(edit)
        , m_commit(std::move(commit))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Other keys go on to the edit. Modifiers are not looked at, so Shift+Return commits too.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Qt stops offering a key to the parents only when it is both handled and accepted, so
        // this goes with the true below. The edit's own returnPressed does not fire either.
        event->accept();
        m_commit();
        return true;
    }

private:
    std::function<void()> m_commit;
};

} // namespace

void WordsWidgets::commitOnReturn(QLineEdit *edit, std::function<void()> commit)
{
    // The edit owns the filter as its child, so nothing needs to keep the pointer. After a second
    // call on the same edit only the newer commit runs, since Qt asks the filter installed last
    // first.
    new ReturnCommits(edit, std::move(commit));
}

} // namespace Quillora

#include "moc_WordsWidgets.cpp"
