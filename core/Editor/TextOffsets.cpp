#include "Editor/TextOffsets.h"

#include "Base/Text.h"

namespace Quillora::TextOffsets {

qsizetype characterOffset(QStringView text, qsizetype utf16)
{
    if (utf16 <= 0)
        return 0;
    if (utf16 >= text.size())
        return Text::graphemeCount(text);
    // The character the offset falls in, counted when the offset is not where it begins.
    const qsizetype holding = Text::graphemeIndex(text, utf16);
    return Text::utf16Offset(text, holding) == utf16 ? holding : holding + 1;
}

} // namespace Quillora::TextOffsets
