#pragma once

#include "app/Kit/Cards.h"
#include "app/Kit/Style/Tokens.h"

#include <QtWidgets/QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace Quillora {

// The pieces the settings pages are made of: a titled block, a card of rows with inset rules
// between them, a quiet note of a given measure, and the thin bar that leads a row.
namespace PageBlocks {

// Adds a block to `page`: a vertical stack 12 apart led by the section heading `title`; the
// block's content goes into the returned layout. The block is one accessible group named by
// its title.
QVBoxLayout *block(QVBoxLayout *page, const QString &title);

// A wrapping text in a type style and colour, at most `measure` wide. In a row with a stretch,
// so its wrapped height is measured at the width it gets rather than at the page's.
QHBoxLayout *note(const QString &text, style::TypeStyle type, const style::Pair &color, int measure,
                  QLabel **label = nullptr);

// Keeps a wrapping label at least as tall as its text needs at the width it was given, so a
// column laid out by size hints (inside a scroll area) never squeezes its lines together.
void keepWrappedHeight(QLabel *label);

} // namespace PageBlocks

// A card of rows, stacked without spacing, a hairline inset 16 on its leading side between two
// consecutive rows.
class RowCard final : public Ground {
    Q_OBJECT
public:
    explicit RowCard(QWidget *parent = nullptr);
    void addRow(QWidget *row);
    // Takes every row out and deletes it.
    void clear();
    QList<QWidget *> rows() const { return m_rows; }
    int ruleCount() const;

private:
    QVBoxLayout *m_stack;
    QList<QWidget *> m_rows;
};

// The thin upright bar that leads a claim or a kept row: 32 high, 1.5 wide on paper and 2 on
// ink, in a colour and an opacity.
class MarkBar final : public QWidget {
    Q_OBJECT
public:
    MarkBar(const style::Pair &color, double opacity, QWidget *parent = nullptr);
    const style::Pair &color() const { return *m_color; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const style::Pair *m_color;
    double m_opacity;
};

} // namespace Quillora
