#include "app/Kit/Delegates/ElidedTexts.h"

#include <QtGui/QFontMetrics>

namespace Quillora {

QString ElidedTexts::text(const QString &text, const QFont &font, Qt::TextElideMode mode, int width)
{
    // The rows in view and a few pages around them, not every row scrolled past.
    constexpr qsizetype kept = 512;
    if (font != m_font || m_cuts.size() >= kept) {
        m_cuts.clear();
        m_font = font;
    }
    Key key { text, mode, width };
    if (const auto found = m_cuts.constFind(key); found != m_cuts.cend())
        return *found;
    QString cut = QFontMetrics(font).elidedText(text, mode, width);
    m_cuts.insert(std::move(key), cut);
    return cut;
}

} // namespace Quillora
