#pragma once

// The texts of one page of history, written side by side into a few shared blocks instead of one
// allocation each: a page's rows are made together and mostly dropped together, and a page of
// short dictations spent more on allocating and freeing its strings than on reading them.
//
// Every string holds its own reference to its block, so a row kept after the rest of its page
// went keeps only its block alive, and changing a string copies it out first, as with any shared
// QString. A new block is handed out with a reserve of references, one of which each string made
// in it takes without touching the shared count; `seal` (or the destructor) gives back what is
// left. The strings may be copied or dropped at any time, before or after.
//
// Usage:
//     PageTexts texts;
//     QString text = texts.make(bytes).value_or(QString::fromUtf8(bytes));
//     QString again = texts.again(text);

#include <QtCore/QArrayData>
#include <QtCore/QString>

#include <optional>
#include <string_view>

namespace Quillora {

class PageTexts final {
public:
    PageTexts() = default;
    ~PageTexts();
    PageTexts(const PageTexts &) = delete;
    PageTexts &operator=(const PageTexts &) = delete;

    // The text of the UTF-8 `bytes` as a string in a shared block; nothing when they are not all
    // ASCII, or empty, or too long to share a block (the caller decodes those the usual way).
    std::optional<QString> make(std::string_view bytes);
    // One more string on the very characters of `text`: a copy, which for a string of the current
    // block costs no atomic operation.
    QString again(const QString &text);
    // Gives back the current block's unused references. Making may go on afterwards.
    void seal();

private:
    // One reference to m_block for a new string: from the reserve while it lasts.
    void takeReference();

    QTypedArrayData<char16_t> *m_block = nullptr;
    char16_t *m_next = nullptr;
    qsizetype m_free = 0;
    // References to m_block counted in its total but not yet taken by a string.
    int m_reserve = 0;
};

} // namespace Quillora
