#pragma once

#include <QtWidgets/QProxyStyle>

class QCheckBox;

namespace Quillora {

// Paints Qt's standard controls (check box, switch, combo box, spin box, line edit, slider,
// scroll bar) from the kit's tokens, light and dark, over the Fusion style's behaviour. Settings
// pages can then use the real controls, with their keyboard handling and accessibility, and
// still look like the rest of the window. Everything else is Fusion's, in the kit's palette.
class KitStyle final : public QProxyStyle {
    Q_OBJECT
public:
    KitStyle();

    // A check box drawn as a switch: a track with a sliding knob. It stays a check box for the
    // keyboard and for assistive technology.
    static void makeSwitch(QCheckBox &box);
    static bool isSwitch(const QWidget *widget);

    // Measures, in points.
    static constexpr int checkSide = 16;
    static constexpr int switchWidth = 30;
    static constexpr int switchHeight = 18;
    // Room kept around a check box or switch for its focus ring.
    static constexpr int ringRoom = 3;
    static constexpr int fieldHeight = 30;
    static constexpr int scrollBarExtent = 10;

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                     const QPoint &pos,
                                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace Quillora
