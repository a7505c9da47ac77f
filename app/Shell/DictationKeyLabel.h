#pragma once

#include "Base/ChangeSetter.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Quillora {

// The dictation key as the user's keyboard labels it ("F5", "Right Ctrl"), or empty when none is
// set. The key path writes it as the bindings change; views read it.
class DictationKeyLabel final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        assignIfChanged(m_text, text, this, &DictationKeyLabel::textChanged);
    }

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};

} // namespace Quillora
