#include "Style/RawCleanup.h"

#include "Base/Text.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace Quillora::RawCleanup {

const QSet<QString> &hesitations()
{
    static const QSet<QString> words { u"um"_s,  u"umm"_s, u"uhm"_s, u"uh"_s,  u"uhh"_s, u"er"_s,
                                       u"err"_s, u"erm"_s, u"ah"_s,  u"ahh"_s, u"eh"_s,  u"hmm"_s,
                                       u"hm"_s,  u"mhm"_s, u"mm"_s,  u"mmm"_s };
    return words;
}

namespace {

bool isHesitation(QStringView word)
{
    QString key = Text::lowercased(word);
    // A recogniser often writes "Um," before a pause; only that one trailing comma is forgiven.
    if (key.endsWith(u','))
        key.chop(1);
    return hesitations().contains(key);
}

} // namespace

QString strip(QStringView text)
{
    // Lines end at a lone line feed. A CR LF pair is one character and no separator: it stays
    // inside its line (and inside its word) exactly as spoken.
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && !(i > 0 && text[i - 1] == u'\r')) {
            lines.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.sliced(start));
    QStringList out;
    out.reserve(lines.size());
    for (QStringView line : lines) {
        QStringList kept;
        // Words end at space characters; a space carrying a combining mark is another
        // character and stays inside its word.
        for (const QString &word : Text::splitAtCharacter(line, u" ", Qt::SkipEmptyParts)) {
            if (!isHesitation(word))
                kept.append(word);
        }
        out.append(kept.join(u' '));
    }
    return out.join(u'\n');
}

} // namespace Quillora::RawCleanup
