#include "History/PageTexts.h"

#include <cstring>

namespace Quillora {

namespace {

// Large enough that a page of short dictations needs a few blocks, small enough that a row kept
// alone does not hold much more than itself.
constexpr qsizetype blockUnits = 8 * 1024;
// More references than the strings of a block take (each takes at least two units, and a page
// shares a text once), yet far from overflow; past it a string counts its reference itself.
constexpr int blockReserve = 1 << 30;

using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Units16 = char16_t __attribute__((vector_size(32)));

// Widens `bytes` to UTF-16 at `out`, sixteen at a time; false when one of them is not ASCII (then
// `out` holds garbage).
bool widenAscii(std::string_view bytes, char16_t *out)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    Bytes16 seenVector {};
    for (; i + 16 <= size; i += 16) {
        Bytes16 chunk;
        std::memcpy(&chunk, in + i, sizeof chunk);
        seenVector |= chunk;
        const Units16 units = __builtin_convertvector(chunk, Units16);
        std::memcpy(out + i, &units, sizeof units);
    }
    unsigned char seen = 0;
    for (std::size_t lane = 0; lane < 16; ++lane)
        seen |= seenVector[lane];
    for (; i < size; ++i) {
        seen |= in[i];
        out[i] = in[i];
    }
    return seen < 0x80;
}

} // namespace

PageTexts::~PageTexts()
{
    seal();
}

std::optional<QString> PageTexts::make(std::string_view bytes)
{
    const auto size = qsizetype(bytes.size());
    // An empty text needs no characters, and a long one would fill a block of its own: both are
    // made the usual way.
    if (size == 0 || size + 1 > blockUnits)
        return std::nullopt;
    // Every string ends in a null, as a QString's characters do.
    if (m_free < size + 1) {
        seal();
        auto [block, units] = QTypedArrayData<char16_t>::allocate(blockUnits);
        if (!block)
            return std::nullopt;
        block->ref_.storeRelaxed(blockReserve);
        m_block = block;
        m_next = units;
        m_free = block->allocatedCapacity();
        m_reserve = blockReserve;
    }
    if (!widenAscii(bytes, m_next))
        return std::nullopt;
    m_next[size] = u'\0';
    takeReference();
    QString made(QString::DataPointer(m_block, m_next, size));
    m_next += size + 1;
    m_free -= size + 1;
    return made;
}

QString PageTexts::again(const QString &text)
{
    // d_ptr() only reads, but Qt offers it on mutable pointers alone.
    auto &same = const_cast<QString::DataPointer &>(text.data_ptr());
    if (!m_block || same.d_ptr() != m_block)
        return text;
    takeReference();
    return QString(QString::DataPointer(m_block, same.data(), same.size));
}

void PageTexts::takeReference()
{
    if (m_reserve > 0)
        --m_reserve;
    else
        m_block->ref();
}

void PageTexts::seal()
{
    if (!m_block)
        return;
    // Ordered: strings of the block dropped since may have been the last but for the reserve.
    if (m_block->ref_.fetchAndSubOrdered(m_reserve) == m_reserve)
        QTypedArrayData<char16_t>::deallocate(m_block);
    m_block = nullptr;
    m_next = nullptr;
    m_free = 0;
    m_reserve = 0;
}

} // namespace Quillora
