/*
 * Text helpers over ICU: scalar properties, trimming, case, normal forms and comparison, plus
 * strict integer parsing and decimal output. Functions that transform a text through ICU share
 * callIcuString(), which manages the buffer and returns the input when ICU fails. Work on whole
 * characters uses grapheme boundaries; work on code points goes through scalars() and
 * firstScalar(), which turn an unpaired surrogate into U+FFFD. Most trimming functions differ only
 * in the predicate they hand to trimmedScalars(). Plain comparisons rest on NFC, while collated
 * ones follow the current ICU locale and fall back to compareScalars().
 */
#include "Text.h"
#include "TextIcu.h"

#include <unicode/uchar.h>
#include <unicode/ubrk.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Quillora::Text {

using namespace Icu;

namespace {

// Runs an ICU call that fills a caller's buffer, a second time if the first guess was too small,
// so `call` must be repeatable. Uppercasing ten "ß" starts with room for 18 units, overflows with
// a needed length of 20, and succeeds on the second call with exactly 20.
template<typename Call> QString callIcuString(QStringView text, Call call)
{
    if (text.isEmpty())
        return QString();
    QString result(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = call(reinterpret_cast<UChar *>(result.data()),
                          static_cast<int32_t>(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(length);
        // ICU functions return at once when handed a failed status, so it is reset before the
        // second call.
        status = U_ZERO_ERROR;
        length = call(reinterpret_cast<UChar *>(result.data()), static_cast<int32_t>(result.size()),
                      &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return text.toString();
    // The buffer was larger than the text or exactly as large; this cuts off the unused,
    // uninitialised tail.
    result.resize(length);
    return result;
}

QString normalize(QStringView text, const UNormalizer2 *normalizer)
{
    if (!normalizer)
        return text.toString();
    return callIcuString(text, [&](UChar *dest, int32_t capacity, UErrorCode *status) {
        return unorm2_normalize(normalizer, icuChars(text), icuLength(text), dest, capacity,
                                status);
    });
}

const UNormalizer2 *nfcInstance()
{
    // ICU owns the normaliser it returns, so nobody here closes it. On failure the null pointer
    // makes normalize() return its text unchanged.
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *n = unorm2_getNFCInstance(&status);
    return U_SUCCESS(status) ? n : nullptr;
}

const UNormalizer2 *nfdInstance()
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *n = unorm2_getNFDInstance(&status);
    return U_SUCCESS(status) ? n : nullptr;
}

const UNormalizer2 *nfkcInstance()
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *n = unorm2_getNFKCInstance(&status);
    return U_SUCCESS(status) ? n : nullptr;
}

bool categoryIn(char32_t c, uint32_t mask)
{
    // The macro yields a single bit for the scalar's general category, so one mask can ask for
    // several categories at once.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

// Trims whole clusters: one goes when its first scalar is in the set, with the marks joined to
// it; cutting after the scalar alone would leave a mark at the front with no base, which then
// joins whatever text is put before it. The scan goes scalar by scalar and asks the break
// iterator only where it stops on a scalar outside ASCII (ASCII never joins the cluster before
// it, except LF after CR, and every set holds either both or neither).
template<typename Predicate> QStringView trimmedScalars(QStringView text, Predicate shouldTrim)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // An unpaired surrogate reads as U+FFFD and so counts as one unit, which is what it takes up
    // in the text.
    auto scalarLength = [](char32_t c) { return c > 0xFFFF ? 2 : 1; };
    UBreakIterator *clusters = nullptr;
    // Sets the iterator up on first need, so a text with ASCII at both stopping points never pays
    // for it. If that fails, `clusters` stays null and trimming goes by scalars alone.
    auto iterator = [&]() -> UBreakIterator * {
        if (!clusters) {
            UBreakIterator *shared = graphemeIterator();
            UErrorCode status = U_ZERO_ERROR;
            if (shared)
                ubrk_setText(shared, icuChars(text), icuLength(text), &status);
            clusters = shared && U_SUCCESS(status) ? shared : nullptr;
        }
        return clusters;
    };
    // With space, U+0301, "a" the inner loop stops at 1, on the mark. That is inside the space's
    // cluster, so begin moves to 2, and the next round stops at "a". The outer loop is needed
    // because another trimmable scalar may follow the skipped cluster.
    for (;;) {
        while (begin < end) {
            const char32_t c = firstScalar(text.sliced(begin));
            if (!shouldTrim(c))
                break;
            begin += scalarLength(c);
        }
        // A scalar joined to the cluster of a trimmed one goes with it.
        if (begin == 0 || begin == end || text[begin].unicode() < 0x80 || !iterator()
            || ubrk_isBoundary(clusters, int32_t(begin)))
            break;
        const int32_t next = ubrk_following(clusters, int32_t(begin));
        begin = next == UBRK_DONE ? end : std::min<qsizetype>(next, end);
    }
    // Works backwards in the same way. With "a", space, U+0301 the last scalar is the mark, its
    // cluster starts at the space, and so end drops from 3 to 1 in one step.
    while (end > begin) {
        qsizetype start = end - 1;
        if (text[start].isLowSurrogate() && start > begin && text[start - 1].isHighSurrogate())
            --start;
        const char32_t c = firstScalar(text.sliced(start, end - start));
        if (shouldTrim(c)) {
            end = start;
            continue;
        }
        // The last cluster may begin with a trimmed scalar and end with marks joined to it.
        if (c < 0x80 || !iterator())
            break;
        const int32_t clusterStart = ubrk_preceding(clusters, int32_t(end));
        // A cluster that starts at `start` is the kept scalar itself, and one that starts before
        // `begin` reaches into what the front scan already settled; both end the trimming.
        if (clusterStart == UBRK_DONE || clusterStart < begin || clusterStart >= start
            || !shouldTrim(firstScalar(text.sliced(clusterStart))))
            break;
        end = clusterStart;
    }
    if (clusters) {
        // Do not leave the cached iterator pointing at a buffer that may go away.
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setText(clusters, nullptr, 0, &status);
    }
    // The result is a view into the caller's text and lives no longer than that text does.
    return text.sliced(begin, end - begin);
}

template<typename Predicate> QString trimScalars(QStringView text, Predicate shouldTrim)
{
    return trimmedScalars(text, shouldTrim).toString();
}

// The collators follow the current default locale; they are rebuilt when it changes.
class Collators final {
public:
    ~Collators() { close(); }

    UCollator *get(bool caseInsensitive)
    {
        // The locale is read on each call, so a change takes effect at the next comparison. A
        // failed open leaves m_exact null, which makes the following call try again.
        const QByteArray locale(uloc_getDefault());
        if (locale != m_locale || !m_exact) {
            close();
            m_locale = locale;
            UErrorCode status = U_ZERO_ERROR;
            m_exact = ucol_open(locale.constData(), &status);
            if (U_FAILURE(status)) {
                m_exact = nullptr;
                return nullptr;
            }
            status = U_ZERO_ERROR;
            m_caseless = ucol_open(locale.constData(), &status);
            if (U_FAILURE(status)) {
                m_caseless = nullptr;
            } else {
                status = U_ZERO_ERROR;
                // Secondary strength ignores case but still tells accents apart: "a" equals "A"
                // and differs from "á".
                ucol_setStrength(m_caseless, UCOL_SECONDARY);
            }
        }
        return caseInsensitive ? m_caseless : m_exact;
    }

private:
    void close()
    {
        if (m_exact)
            ucol_close(m_exact);
        if (m_caseless)
            ucol_close(m_caseless);
        m_exact = nullptr;
        m_caseless = nullptr;
    }

    QByteArray m_locale;
    UCollator *m_exact = nullptr;
    UCollator *m_caseless = nullptr;
};

int collate(QStringView a, QStringView b, bool caseInsensitive)
{
    // Each thread keeps its own collators, so rebuilding them on a locale change needs no lock.
    thread_local Collators collators;
    UCollator *collator = collators.get(caseInsensitive);
    if (!collator)
        return compareScalars(a, b);
    switch (ucol_strcoll(collator, icuChars(a), icuLength(a), icuChars(b), icuLength(b))) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// --- Scalars and properties --------------------------------------------------------------------

bool containsCharacter(QStringView text, QStringView character)
{
    // A cheap test first, since finding the boundaries costs more. It is not enough alone: "e"
    // followed by U+0301 contains the unit "e", but its only cluster is the pair, so searching for
    // "e" gives false. Clusters are compared unit by unit, without normalising.
    if (!text.contains(character))
        return false;
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        if (text.sliced(bounds[i], bounds[i + 1] - bounds[i]) == character)
            return true;
    }
    return false;
}

// Splits only where a whole cluster equals the separator, so a comma carrying a combining mark
// does not split. "a,,b" at "," gives "a", an empty piece and "b"; with Qt::SkipEmptyParts it
// gives "a" and "b".
QStringList splitAtCharacter(QStringView text, QStringView separator, Qt::SplitBehavior behavior)
{
    QStringList pieces;
    const auto add = [&](QStringView piece) {
        if (!piece.isEmpty() || !behavior.testFlag(Qt::SkipEmptyParts))
            pieces.append(piece.toString());
    };
    if (!text.contains(separator)) {
        add(text);
        return pieces;
    }
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        if (text.sliced(bounds[i], bounds[i + 1] - bounds[i]) != separator)
            continue;
        add(text.sliced(start, bounds[i] - start));
        start = bounds[i + 1];
    }
    // The piece after the last separator; it is empty when the text ends with one.
    add(text.sliced(start));
    return pieces;
}

std::u32string scalars(QStringView text)
{
    std::u32string result;
    // The unit count is an upper bound, as a scalar takes one or two units.
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result.push_back(QChar::surrogateToUcs4(ch, text[i + 1]));
            ++i;
        } else if (ch.isSurrogate()) {
            result.push_back(U'\uFFFD');
        } else {
            result.push_back(ch.unicode());
        }
    }
    return result;
}

QString fromScalars(std::u32string_view scalars)
{
    QString result;
    result.reserve(static_cast<qsizetype>(scalars.size()));
    for (char32_t c : scalars) {
        // Values that are no Unicode scalar become U+FFFD, so the result never holds an unpaired
        // surrogate.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = U'\uFFFD';
        if (QChar::requiresSurrogates(c)) {
            result.append(QChar(QChar::highSurrogate(c)));
            result.append(QChar(QChar::lowSurrogate(c)));
        } else {
            result.append(QChar(static_cast<char16_t>(c)));
        }
    }
    return result;
}

char32_t firstScalar(QStringView text)
{
    // An empty text reads as 0, the same as a text that starts with U+0000; callers that must tell
    // the two apart check for emptiness first.
    if (text.isEmpty())
        return 0;
    const QChar ch = text[0];
    if (ch.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(ch, text[1]);
    if (ch.isSurrogate())
        return U'\uFFFD';
    return ch.unicode();
}

bool isAlphabetic(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool isNumeric(char32_t c)
{
    // Wider than the digits 0 to 9: any numeric type counts, so "½" and "五" are numeric too.
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhiteSpace(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isAlphanumeric(char32_t c)
{
    return isAlphabetic(c) || isNumeric(c);
}

bool isPunctuation(char32_t c)
{
    // Covers the punctuation categories only; symbols such as "+" and "$" belong to others and
    // give false.
    return categoryIn(c, U_GC_P_MASK);
}

bool isUppercase(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool isLowercase(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool isLetter(QStringView cluster)
{
    // A cluster is judged by its first scalar, so "e" with a combining accent is a letter just as
    // "e" is.
    return !cluster.isEmpty() && isAlphabetic(firstScalar(cluster));
}

bool isNumber(QStringView cluster)
{
    return !cluster.isEmpty() && isNumeric(firstScalar(cluster));
}

bool isWhiteSpaceCharacter(QStringView cluster)
{
    return !cluster.isEmpty() && isWhiteSpace(firstScalar(cluster));
}

// --- Trimming sets -----------------------------------------------------------------------------

bool isWhitespaceOrNewline(char32_t c)
{
    // Tab to carriage return and U+0085 are control characters, outside the separator categories,
    // so they are listed by hand. The mask adds the spaces, the no-break space included, and the
    // line and paragraph separators. Zero-width space is a format character and is not matched.
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || categoryIn(c, U_GC_Z_MASK);
}

bool isHorizontalWhitespace(char32_t c)
{
    // Takes the no-break and ideographic spaces as well as the plain one, but no line break.
    return c == 0x09 || categoryIn(c, U_GC_ZS_MASK);
}

bool isSpaceOrTab(char32_t c)
{
    return c == 0x20 || c == 0x09;
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString trimWhitespaceAndNewlines(QStringView text)
{
    return trimScalars(text, isWhitespaceOrNewline);
}

QString trimWhitespaceAndNewlines(const QString &text)
{
    // Printable ASCII at both ends is no white space, and a mark after it stays with it.
    const auto bare = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; };
    // Returning the argument itself shares its data instead of copying it. Any other end, a
    // combining mark for instance, goes through the full scan, because a space may be hidden under
    // that mark.
    if (!text.isEmpty() && bare(text.front()) && bare(text.back()))
        return text;
    return trimScalars(text, isWhitespaceOrNewline);
}

QString trimHorizontalWhitespace(QStringView text)
{
    return trimScalars(text, isHorizontalWhitespace);
}

QStringView trimHorizontalWhitespaceView(QStringView text)
{
    // Nothing is copied, so the caller must keep the text alive while it uses the view.
    return trimmedScalars(text, isHorizontalWhitespace);
}

QString trimSpacesAndTabs(QStringView text)
{
    return trimScalars(text, isSpaceOrTab);
}

QString trimHorizontalWhitespaceCharacters(QStringView text)
{
    // `first` and `last` index boundaries, not units, and cluster last - 1 is the final one. For
    // two spaces, "a" and a space the boundaries are 0 to 4; first stops at 2 and last at 3, which
    // leaves "a". In an all-blank text first meets last and the result is empty.
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    qsizetype first = 0;
    qsizetype last = bounds.size() - 1;
    while (first < last && isHorizontalWhitespace(firstScalar(text.sliced(bounds[first]))))
        ++first;
    while (last > first && isHorizontalWhitespace(firstScalar(text.sliced(bounds[last - 1]))))
        --last;
    return text.sliced(bounds[first], bounds[last] - bounds[first]).toString();
}

bool isBlank(QStringView text)
{
    // An empty text is blank, as the loop finds nothing to object to.
    for (char32_t c : scalars(text)) {
        if (!isWhitespaceOrNewline(c))
            return false;
    }
    return true;
}

// --- Case and equality -------------------------------------------------------------------------

QString lowercased(QStringView text)
{
    // The root locale maps no ASCII letter but A to Z, and those one to one.
    if (isAscii(text))
        return text.toString().toLower();
    return callIcuString(text, [&](UChar *dest, int32_t capacity, UErrorCode *status) {
        return u_strToLower(dest, capacity, icuChars(text), icuLength(text), "", status);
    });
}

QString uppercased(QStringView text)
{
    if (isAscii(text))
        return text.toString().toUpper();
    // The result may be longer than the text: "straße" becomes "STRASSE", seven units from six.
    return callIcuString(text, [&](UChar *dest, int32_t capacity, UErrorCode *status) {
        return u_strToUpper(dest, capacity, icuChars(text), icuLength(text), "", status);
    });
}

QString capitalizedFirst(QStringView text)
{
    // Fewer than two boundaries means there is no first character. Only the first cluster changes,
    // with any marks joined to it; the rest keeps its case, so "noteBook" becomes "NoteBook".
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    if (bounds.size() < 2)
        return QString();
    return uppercased(text.first(bounds[1])) + text.sliced(bounds[1]);
}

QString folded(QStringView text, bool caseInsensitive, bool diacriticInsensitive,
               bool widthInsensitive)
{
    QString result = text.toString();
    if (caseInsensitive) {
        // Full case folding may lengthen the text: "ß" becomes "ss", so "straße" and "STRASSE"
        // fold alike.
        const QString source = result;
        result = callIcuString(source, [&](UChar *dest, int32_t capacity, UErrorCode *status) {
            return u_strFoldCase(dest, capacity, icuChars(source), icuLength(source),
                                 U_FOLD_CASE_DEFAULT, status);
        });
    }
    if (diacriticInsensitive) {
        // Splits each character into base and marks, then drops the nonspacing marks: "é" becomes
        // "e" and U+0301, and "e" is kept. NFD also splits Hangul syllables into letters, which
        // are not marks, so the closing NFC is what joins them again.
        std::u32string kept;
        for (char32_t c : scalars(nfd(result))) {
            if (!categoryIn(c, U_GC_MN_MASK))
                kept.push_back(c);
        }
        result = nfc(fromScalars(kept));
    }
    if (widthInsensitive) {
        QString widened;
        for (char32_t c : scalars(result)) {
            // Only scalars with a wide or narrow decomposition go through NFKC: full-width "Ａ"
            // becomes "A", while "①" stays, though NFKC over the whole text would turn it into
            // "1".
            const int type
                = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE);
            const QString one = fromScalars(std::u32string_view(&c, 1));
            widened += (type == U_DT_WIDE || type == U_DT_NARROW) ? nfkc(one) : one;
        }
        // A half-width voiced mark becomes a combining mark; compose it with its base again.
        result = nfc(widened);
    }
    return result;
}

namespace {

// Nothing before the first combining mark (U+0300) decomposes or composes under NFC: a text of
// such characters alone is its own normal form, without a trip through the normaliser.
bool isComposedAsItStands(QStringView text)
{
    // Surrogates lie above the limit too, so a text with an emoji takes the way through the
    // normaliser.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
}

} // namespace

QString nfc(QStringView text)
{
    if (isComposedAsItStands(text))
        return text.toString();
    return normalize(text, nfcInstance());
}

QString nfc(const QString &text)
{
    // Returning the argument shares its data, so a text that is already composed costs only the
    // scan.
    if (isComposedAsItStands(text))
        return text;
    return normalize(text, nfcInstance());
}

QString nfd(QStringView text)
{
    // The shortcut of nfc() would be wrong here: "é" is U+00E9, below the limit, and does
    // decompose. The same holds for nfkc(), which turns U+00A0 into a plain space.
    return normalize(text, nfdInstance());
}

QString nfkc(QStringView text)
{
    return normalize(text, nfkcInstance());
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    // Identical units need no normalising. Otherwise a composed "é" equals "e" followed by U+0301,
    // since NFC makes them the same.
    if (a == b)
        return true;
    return nfc(a) == nfc(b);
}

bool equalIgnoringCase(QStringView a, QStringView b)
{
    // Compares lower case, not folded case, so "ß" and "SS" stay different here although folded()
    // makes them alike.
    return canonicallyEqual(lowercased(a), lowercased(b));
}

int compareScalars(QStringView a, QStringView b)
{
    // The normal forms are kept in locals because the ICU call below reads their buffers. A result
    // of 0 means the same as canonicallyEqual().
    const QString na = nfc(a);
    const QString nb = nfc(b);
    // Code point order, unlike UTF-16 order, puts U+FF5E before U+1F600.
    const int32_t r = u_strCompare(icuChars(na), icuLength(na), icuChars(nb), icuLength(nb), true);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int localizedCompare(QStringView a, QStringView b)
{
    return collate(a, b, false);
}

int localizedCaseInsensitiveCompare(QStringView a, QStringView b)
{
    return collate(a, b, true);
}

// --- Numbers -----------------------------------------------------------------------------------

std::optional<std::int64_t> parseInt64(QStringView text)
{
    // Takes one optional sign and then ASCII digits only: "+42" gives 42, while "+-5", " 5",
    // "1,000" and a sign alone give none.
    if (text.isEmpty())
        return std::nullopt;
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    qsizetype i = 0;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        // from_chars does not take '+', so only '-' is carried over.
        if (text[0] == QLatin1Char('-'))
            ascii.push_back('-');
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        ascii.push_back(static_cast<char>(u));
    }
    std::int64_t value = 0;
    const char *first = ascii.data();
    const char *last = ascii.data() + ascii.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // Only digits are left by now, so what this catches is overflow: 9223372036854775807 is
    // accepted and 9223372036854775808 is refused.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::optional<int> parseInt(QStringView text)
{
    const std::optional<std::int64_t> value = parseInt64(text);
    // The value is parsed at 64 bits and then narrowed, so 2147483648 gives none instead of
    // wrapping to a negative number.
    if (!value || *value < std::numeric_limits<int>::min()
        || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

QString decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Negative zero compares equal to zero, so only the sign bit can tell which one it is.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // The fixed form below fits as well, since values with a long run of zeros on either side of
    // the point have returned by then.
    char buffer[64];
    // The shortest round-trip digits in scientific form tell the decimal exponent.
    auto [sciEnd, sciError]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (sciError != std::errc())
        return QString::number(value, 'g', 17);
    const std::string scientific(buffer, sciEnd);
    const auto ePos = scientific.find('e');
    // std::stoi reads the sign and the leading zero: 0.00001 is written "1e-05", which gives -5
    // and returns the exponential text, while 0.0001 gives -4 and goes on to the fixed form.
    const int exponent = ePos == std::string::npos ? 0 : std::stoi(scientific.substr(ePos + 1));

    // Very small or beyond exact integers: exponential, with at least two exponent digits.
    if (exponent < -4 || std::fabs(value) > 9007199254740992.0)
        return QString::fromLatin1(scientific.data(), static_cast<qsizetype>(scientific.size()));

    auto [fixedEnd, fixedError]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (fixedError != std::errc())
        return QString::number(value, 'g', 17);
    QString result = QString::fromLatin1(buffer, fixedEnd - buffer);
    // A whole number is written without a point, so one is added: 5 becomes "5.0" and still reads
    // as a floating-point value.
    if (!result.contains(QLatin1Char('.')))
        result += QStringLiteral(".0");
    return result;
}

} // namespace Quillora::Text
