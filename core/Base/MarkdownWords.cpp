#include "MarkdownWords.h"

#include <QtCore/QRegularExpression>

#include <utility>

namespace Quillora::Text {

QString withoutMarkdown(QStringView line)
{
    using namespace Qt::StringLiterals;
    using Pattern = QRegularExpression;
    // Applied in order; each pattern's captures make its replacement.
    static const std::pair<Pattern, QString> steps[] = {
        // The block's own mark: "# ", "> ", "- ", "* ", "+ ", a task's box.
        { Pattern(uR"(^\s{0,3}(?:#{1,6}\s+|(?:>\s?)+|[-*+]\s+(?:\[[ xX]\]\s+)?))"_s), QString() },
        // An image or a link says its words; an address in angle brackets says itself.
        { Pattern(uR"(!?\[([^\]]*)\]\([^)]*\))"_s), u"\\1"_s },
        { Pattern(uR"(!?\[([^\]]*)\]\[[^\]]*\])"_s), u"\\1"_s },
        { Pattern(uR"(<((?:https?|mailto):[^>\s]+)>)"_s), u"\\1"_s },
        // Code spans, strong, emphasis and strike-through keep their words.
        { Pattern(uR"((`+)(.+?)\1)"_s), u"\\2"_s },
        { Pattern(uR"((\*\*|__)(?=\S)(.+?)(?<=\S)\1)"_s), u"\\2"_s },
        { Pattern(uR"(\*(?=[^\s*])(.+?)(?<=[^\s*])\*)"_s), u"\\1"_s },
        { Pattern(uR"((?<![\p{L}\p{N}_])_(?=[^\s_])(.+?)(?<=[^\s_])_(?![\p{L}\p{N}_]))"_s),
          u"\\1"_s },
        { Pattern(uR"(~~(?=\S)(.+?)(?<=\S)~~)"_s), u"\\1"_s },
        // What a cut left alone: a mark against the start or the end of a word, a lone backtick.
        { Pattern(uR"((?<![\p{L}\p{N}])[*_]+(?=[\p{L}\p{N}])|`)"_s), QString() },
        { Pattern(uR"((?<=[\p{L}\p{N}.,;:!?])[*_]+(?![\p{L}\p{N}]))"_s), QString() },
    };
    // An escaped character is said as itself and marks nothing: it is set aside in the private
    // use area while the marks go, and brought back after.
    constexpr char16_t setAside = 0xE000;
    QString words;
    words.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line.at(i).unicode();
        const char16_t next = i + 1 < line.size() ? line.at(i + 1).unicode() : 0;
        if (c == u'\\' && next > 0x20 && next < 0x7F && !QChar(next).isLetterOrNumber()) {
            words.append(QChar(char16_t(setAside + next)));
            ++i;
        } else {
            words.append(QChar(c));
        }
    }
    for (const auto &[pattern, replacement] : steps)
        words.replace(pattern, replacement);
    for (QChar &c : words) {
        if (c.unicode() > setAside && c.unicode() < setAside + 0x7F)
            c = QChar(char16_t(c.unicode() - setAside));
    }
    return words;
}

} // namespace Quillora::Text
