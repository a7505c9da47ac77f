#pragma once

#include "Interface/ChromePalette.h"

#include <QtWidgets/QWidget>

namespace Quillora {

// The decorative background field: rounded squares on a 28-point pitch, faded out from the top
// by the room's grade. It takes no clicks and is hidden from assistive technology.
class FieldView final : public QWidget {
    Q_OBJECT
public:
    explicit FieldView(FieldGrade grade, QWidget *parent = nullptr);
    FieldGrade grade() const { return m_grade; }
    // Columns and rows stroked for a size (bounds included).
    static QSize gridCount(const QSizeF &size);
    // The fade's stops for a height: opaque at 0 and at the first stop, clear at the second.
    static std::optional<std::pair<double, double>> fadeStops(FieldGrade grade, double height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FieldGrade m_grade;
};

} // namespace Quillora
