#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

namespace Quillora::Tests {

// A plain focused X window of our own that notes the keys an application would have typed.
class XTargetWindow final {
public:
    explicit XTargetWindow(const QByteArray &display);
    ~XTargetWindow();
    XTargetWindow(const XTargetWindow &) = delete;
    XTargetWindow &operator=(const XTargetWindow &) = delete;

    // The keys received so far, as key symbol names with an arrow for press or release.
    QStringList typed();

private:
    void *m_display = nullptr;
    unsigned long m_window = 0;
    QStringList m_typed;
};

} // namespace Quillora::Tests
