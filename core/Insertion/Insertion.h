#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <map>
#include <mutex>
#include <optional>

namespace Quillora {

enum class InsertionMethod { accessibility, paste };

QString insertionMethodName(InsertionMethod method);

// One successful insertion.
struct InsertionRecord {
    QString text;
    std::optional<QString> appBundleID;
    InsertionMethod method = InsertionMethod::accessibility;
    QDateTime at;
    friend bool operator==(const InsertionRecord &, const InsertionRecord &) = default;
};

// The most recent successful insertion, readable from any thread.
class InsertionHistory final {
public:
    void record(InsertionRecord record);
    std::optional<InsertionRecord> last() const;

private:
    mutable std::mutex m_lock;
    std::optional<InsertionRecord> m_last;
};

// One clipboard item: every format whose bytes could be read.
struct ClipboardItem {
    std::map<QString, QByteArray> flavours;
    friend bool operator==(const ClipboardItem &, const ClipboardItem &) = default;
};

// What the clipboard held before a paste, and its change count right after the dictated text was
// written. It is put back only when nobody wrote the clipboard since and it held something.
struct ClipboardSnapshot {
    QList<ClipboardItem> items;
    qint64 changeCountAfterWriting = 0;

    bool isEmpty() const;
    bool shouldRestore(qint64 currentChangeCount) const;
    friend bool operator==(const ClipboardSnapshot &, const ClipboardSnapshot &) = default;
};

// The keys that paste in the front application: Control-V, or Control-Shift-V in terminals,
// where Control-V is a key of its own. Decided from the front window's class.
struct PasteChord {
    bool withShift = false;
    static PasteChord forWindowClass(const QString &windowClass);
};

} // namespace Quillora
