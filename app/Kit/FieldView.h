#pragma once

#include "Interface/ChromePalette.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <map>

namespace Quillora {

// The decorative background field: rounded squares on a 28-point pitch, faded out from the top
// by the room's grade. It takes no clicks and is hidden from assistive technology.
//
// The grid is drawn once per size, grade and look into a cached picture; a repaint (a hover
// above it asks for a small one) copies only the exposed part of that picture. The picture of
// each grade is kept, so a change of room back to a grade already shown draws no grid on the
// frame the user waits for.
class FieldView final : public QWidget {
    Q_OBJECT
public:
    explicit FieldView(FieldGrade grade, QWidget *parent = nullptr);
    FieldGrade grade() const { return m_grade; }
    void setGrade(FieldGrade grade);
    // Columns and rows stroked for a size (bounds included).
    static QSize gridCount(const QSizeF &size);
    // The fade's stops for a height: opaque at 0 and at the first stop, clear at the second.
    static std::optional<std::pair<double, double>> fadeStops(FieldGrade grade, double height);
    // The field for a size, at the grade's ceiling, as a picture; what paintEvent copies. It is
    // as wide as the size and ends where the grade's fade leaves nothing (below it the field is
    // clear), so it may be shorter.
    static QPixmap picture(FieldGrade grade, const QSize &size, qreal devicePixelRatio);
    // This field's picture as it paints it now, drawn first when its size, grade or look changed.
    const QPixmap &currentPicture();
    // How many times the picture was drawn (a repaint of the same size and look draws none).
    int renders() const { return m_renders; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FieldGrade m_grade;
    struct Picture {
        QSize size; // the field's, which the picture may be shorter than
        QPixmap picture;
    };
    // By grade; all drawn in the same look.
    std::map<FieldGrade, Picture> m_pictures;
    bool m_cachePaper = true;
    int m_renders = 0;
};

} // namespace Quillora
