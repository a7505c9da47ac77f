#pragma once

// Counts the paint events of every widget of the application while it lives, widget by widget,
// so a test can say which widgets painted at a moment nothing should change.

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <string>

namespace Quillora::Tests {

class PaintCounter final : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    // The widgets that painted, by class and count, but for those `allowed` says may; empty
    // when none did.
    std::string unexpected(const std::function<bool(QWidget *)> &allowed
                           = [](QWidget *) { return false; }) const
    {
        std::string text;
        for (const Painted &painted : m_painted) {
            if (painted.widget && allowed(painted.widget))
                continue;
            text += painted.className + " " + std::to_string(painted.count) + "; ";
        }
        return text;
    }
    int count(QWidget *widget) const
    {
        const auto found = m_painted.constFind(widget);
        return found == m_painted.cend() ? 0 : found->count;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            Painted &painted = m_painted[watched];
            if (!painted.widget) {
                painted.widget = static_cast<QWidget *>(watched);
                painted.className = watched->metaObject()->className();
            }
            ++painted.count;
        }
        return false;
    }

private:
    struct Painted {
        QPointer<QWidget> widget;
        std::string className;
        int count = 0;
    };
    QHash<QObject *, Painted> m_painted;
};

} // namespace Quillora::Tests
