#pragma once

#include "app/Kit/Cards.h"
#include "app/Kit/Style/Tokens.h"

#include <QtWidgets/QLineEdit>

#include <functional>

namespace Quillora {

// A plain one-line field inside a recessed well of radius 8 that shows its focus edge while
// the field has the keyboard focus.
class WellField final : public Ground {
    Q_OBJECT
public:
    WellField(const QString &accessibleName, style::TypeStyle type, const style::Pair &ink,
              Qt::Alignment alignment, QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
};

namespace WordsWidgets {
// A row of a room's list: 44 high, and 80 wide for the trailing slot; the row's text starts
// after the gutter and stops short of the trailing cluster, 12 in.
inline constexpr int rowHeight = 44;
inline constexpr int textInset = 12;
inline constexpr int slotWidth = 80;

// Return in an open row's `edit` calls `commit` and ends there, so the list around the row does
// not take it as "open the current row".
void commitOnReturn(QLineEdit *edit, std::function<void()> commit);
// `content` padded to the page's column: 48 points at the sides, at most 520 wide, with the
// given space above and below.
QWidget *padded(QWidget *content, int top = 0, int bottom = 0);
// A wrapping line in the secondary type style and the quiet colour, at most `maxWidth` wide.
QWidget *quietLine(const QString &text, int maxWidth);
// A section's head: the title row with its sort switch and quiet add button, and the line
// under it.
QWidget *sectionHead(const QString &title, const QString &line, bool alphabetical,
                     std::function<void(bool)> sort, const QString &addLabel,
                     std::function<void()> add);
} // namespace WordsWidgets

} // namespace Quillora
