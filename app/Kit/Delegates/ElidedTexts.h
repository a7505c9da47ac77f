#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QFont>

namespace Quillora {

// Texts cut to a width with an ellipsis, as QFontMetrics cuts them, kept for the rows a delegate
// paints again and again: every change near a row in view paints it anew, and cutting a text lays
// it out, which costs more than the rest of the row's painting. A change of font lets every kept
// cut go.
class ElidedTexts final {
public:
    QString text(const QString &text, const QFont &font, Qt::TextElideMode mode, int width);

private:
    struct Key {
        QString text;
        Qt::TextElideMode mode;
        int width;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, int(key.mode), key.width);
        }
    };

    QFont m_font;
    QHash<Key, QString> m_cuts;
};

} // namespace Quillora
