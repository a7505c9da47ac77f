#pragma once

// What the text functions share of ICU: its view of a string and one grapheme break iterator per
// thread. Internal to the Base library's text files.

#include <QtCore/QList>
#include <QtCore/QStringView>

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

namespace Quillora::Text::Icu {

inline const UChar *icuChars(QStringView text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

inline int32_t icuLength(QStringView text)
{
    return static_cast<int32_t>(text.size());
}

// Opening a break iterator loads rule data and costs far more than a whole iteration over a
// short string; cluster counting runs on every keystroke, so each thread keeps one.
class GraphemeIterator final {
public:
    GraphemeIterator()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status))
            m_iterator = nullptr;
    }
    ~GraphemeIterator()
    {
        if (m_iterator)
            ubrk_close(m_iterator);
    }
    GraphemeIterator(const GraphemeIterator &) = delete;
    GraphemeIterator &operator=(const GraphemeIterator &) = delete;

    UBreakIterator *get() const { return m_iterator; }

private:
    UBreakIterator *m_iterator = nullptr;
};

inline UBreakIterator *graphemeIterator()
{
    thread_local GraphemeIterator iterator;
    return iterator.get();
}

inline QList<qsizetype> scalarBoundaries(QStringView text)
{
    // Fallback when ICU cannot give a break iterator: one cluster per scalar.
    QList<qsizetype> result { 0 };
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            i += 2;
        else
            ++i;
        result.append(i);
    }
    return result;
}

inline bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace Quillora::Text::Icu
