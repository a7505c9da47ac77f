#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <array>
#include <optional>
#include <variant>

namespace Quillora {

// Why a rewrite may not stand in for the spoken words.
enum class PolishRejection {
    empty,
    assistantVoice,
    metaCommentary,
    ungrounded,
    answered,
    droppedContent,
    expanded,
    polarityFlipped,
};

namespace PolishRejections {
inline constexpr std::array<PolishRejection, 8> allCases {
    PolishRejection::empty,      PolishRejection::assistantVoice,  PolishRejection::metaCommentary,
    PolishRejection::ungrounded, PolishRejection::answered,        PolishRejection::droppedContent,
    PolishRejection::expanded,   PolishRejection::polarityFlipped,
};
} // namespace PolishRejections

QString toString(PolishRejection value);
// Exact match of a raw value; nullopt for any other string.
std::optional<PolishRejection> polishRejectionFromString(const QString &raw);

// The guard's answer: the text to use, or why the rewrite was refused.
class PolishVerdict final {
public:
    static PolishVerdict accepted(QString text) { return PolishVerdict(std::move(text)); }
    static PolishVerdict rejected(PolishRejection reason) { return PolishVerdict(reason); }

    bool isAccepted() const { return std::holds_alternative<QString>(m_value); }
    // The accepted text; nullopt when rejected.
    std::optional<QString> acceptedText() const;
    // The reason; nullopt when accepted.
    std::optional<PolishRejection> rejection() const;

    bool operator==(const PolishVerdict &other) const = default;

private:
    explicit PolishVerdict(QString text)
        : m_value(std::move(text))
    {
    }
    explicit PolishVerdict(PolishRejection reason)
        : m_value(reason)
    {
    }

    std::variant<QString, PolishRejection> m_value;
};

// Vets a model's rewrite of a dictated transcript before it may replace the spoken words. Pure.
namespace PolishGuard {

// `translating` is true when the model was asked to write in another language than the one
// spoken; it switches off the checks that compare wording across the two texts.
PolishVerdict check(const QString &polished, const QString &transcript, bool translating);

// check() without translation, as text: the accepted text, or the transcript trimmed of white
// space and line breaks on any rejection.
QString vet(const QString &polished, const QString &transcript);

// Prohibition words, and the words that turn a preceding negation into a self-correction.
const QSet<QString> &negations();
const QSet<QString> &correctionFollowers();

// The building blocks of check().
// Normalised words: folded for case and diacritics, apostrophes dropped, every other character
// that is neither letter nor number a separator.
QStringList words(QStringView text);
// Runs of non-white-space characters in the raw text.
int wordCount(QStringView text);
// Removes one pair of wrapping double quotation marks, unless more of them sit inside.
QString unwrapQuotes(const QString &trimmed);
// A crude plural/-ing/-ed stemmer: "meetings" → "meet", "walked" → "walk".
QString stem(const QString &word);
// The content stems of a text, in order.
QStringList contentStems(QStringView text);
bool isQuestionOpening(QStringView text);

} // namespace PolishGuard

} // namespace Quillora
