/*
 * Expands a format string in a single pass from left to right. Plain text is copied, and each
 * directive is parsed into an argument index, a precision and a conversion letter, which picks one
 * of the converters in the unnamed namespace. Every converter accepts all three kinds of argument,
 * so a mismatch yields converted text instead of an exception. Inserted text is never scanned
 * again, so a percent sign inside an argument stays literal.
 */
#include "Format.h"

#include "Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quillora {

namespace {

QString integerText(const FormatArg &arg)
{
    if (const auto *i = std::get_if<std::int64_t>(&arg))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&arg)) {
        // Casting a non-finite or out-of-range double to an integer is undefined, hence this test
        // and the clamp just inside the 64-bit range: 1e19 prints 9200000000000000000, and -2.7
        // truncates to -2.
        if (!std::isfinite(*d))
            return QStringLiteral("0");
        return QString::number(
            static_cast<std::int64_t>(std::clamp(std::trunc(*d), -9.2e18, 9.2e18)));
    }
    return QString::number(Text::parseInt64(std::get<QString>(arg)).value_or(0));
}

// Reinterprets only a stored integer, so -1 prints 18446744073709551615; a double or text goes
// through integerText and keeps its minus sign.
QString unsignedText(const FormatArg &arg)
{
    if (const auto *i = std::get_if<std::int64_t>(&arg))
        return QString::number(static_cast<std::uint64_t>(*i));
    return integerText(arg);
}

// Text that is no number counts as 0, and integers beyond 2^53 may be rounded.
double toDouble(const FormatArg &arg)
{
    if (const auto *d = std::get_if<double>(&arg))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&arg))
        return static_cast<double>(*i);
    bool ok = false;
    const double d = std::get<QString>(arg).toDouble(&ok);
    return ok ? d : 0.0;
}

QString fixedText(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The largest double has 309 digits before the point, so a precision of up to 89 always fits,
    // sign included; a longer result makes to_chars fail and takes the fallback.
    char buffer[400];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (error != std::errc())
        return QString::number(value, 'f', precision);
    return QString::fromLatin1(buffer, end - buffer);
}

QString objectText(const FormatArg &arg)
{
    if (const auto *s = std::get_if<QString>(&arg))
        return *s;
    if (const auto *i = std::get_if<std::int64_t>(&arg))
        return QString::number(*i);
    return Text::decimalText(std::get<double>(arg));
}

// ASCII only, since callers subtract u'0' to get the value; QChar::isDigit also accepts digits of
// other scripts.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

QString formatText(QStringView format, const QList<FormatArg> &args)
{
    QString result;
    result.reserve(format.size());
    // Advanced only by directives without a position: in "%2$@ %@" the second directive takes the
    // first argument.
    qsizetype nextArgument = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar ch = format[i];
        if (ch != QLatin1Char('%')) {
            result.append(ch);
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype pos = i + 1;
        if (pos < format.size() && format[pos] == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            i = pos + 1;
            continue;
        }

        // Optional position "N$".
        std::optional<qsizetype> position;
        {
            // Looks ahead without moving pos: unless "$" follows a nonzero number, the digits stay
            // unconsumed, so "%5d" comes out as written and uses no argument.
            qsizetype p = pos;
            qsizetype n = 0;
            while (p < format.size() && isDigit(format[p]) && p - pos < 6) {
                n = n * 10 + (format[p].unicode() - u'0');
                ++p;
            }
            if (p > pos && p < format.size() && format[p] == QLatin1Char('$') && n > 0) {
                position = n - 1;
                pos = p + 1;
            }
        }

        // Optional precision ".N".
        int precision = 6;
        if (pos < format.size() && format[pos] == QLatin1Char('.')) {
            qsizetype p = pos + 1;
            int n = 0;
            while (p < format.size() && isDigit(format[p]) && p - pos <= 3) {
                n = n * 10 + (format[p].unicode() - u'0');
                ++p;
            }
            // A point without digits means precision 0; at most three digits are taken, so 999 is
            // the limit.
            precision = n;
            pos = p;
        }

        // Length modifiers do not change how a 64-bit argument prints.
        while (pos < format.size()
               && (format[pos] == QLatin1Char('l') || format[pos] == QLatin1Char('q')
                   || format[pos] == QLatin1Char('h') || format[pos] == QLatin1Char('z')))
            ++pos;

        // The format ended inside a directive, so its text is kept: "100%" stays "100%".
        if (pos >= format.size()) {
            result.append(format.sliced(start));
            break;
        }
        const char16_t conversion = format[pos].unicode();
        if (conversion != u'@' && conversion != u'd' && conversion != u'i' && conversion != u'u'
            && conversion != u'f') {
            // Not a directive this formatter knows: keep the text as written.
            result.append(format.sliced(start, pos - start));
            // The unknown character itself is scanned again, as it may start a directive: "%l%d"
            // keeps "%l" and then formats "%d".
            i = pos;
            continue;
        }
        i = pos + 1;

        const qsizetype index = position ? *position : nextArgument++;
        if (index < 0 || index >= args.size())
            continue;
        const FormatArg &arg = args.at(index);
        switch (conversion) {
        case u'@':
            result += objectText(arg);
            break;
        case u'd':
        case u'i':
            result += integerText(arg);
            break;
        case u'u':
            result += unsignedText(arg);
            break;
        case u'f':
            result += fixedText(toDouble(arg), precision);
            break;
        default:
            break;
        }
    }
    return result;
}

} // namespace Quillora
