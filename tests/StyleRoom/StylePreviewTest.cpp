/*
 * Checks the parts that let a preview be reused: the context built for a register and language,
 * the key hashed from that context with the transcript and model identity, and the cache that maps
 * keys to results. The key tests fix the exact bytes that go into the hash. The cache tests cover
 * pruning at 120 entries, and the codec tests cover which stored entries survive decoding. Times
 * are given as explicit seconds, so which entry is oldest is plain from the numbers.
 */
#include "StyleRoom/StylePreview.h"
#include "StyleRoom/StylePreviewCache.h"

#include "Base/Dates.h"
#include "Polish/PromptAssembly.h"

#include <QtCore/QCryptographicHash>

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

const StyleModelIdentity identity { u"qwen2.5:3b"_s, u"sha256:abc"_s, u"0.5.1"_s };
const SpokenLanguage americanEnglish(u"en-US"_s);

// Dereferences the context unchecked, so the register must not be off, for which context() returns
// nullopt.
StylePreviewKey keyOf(const QString &transcript, StyleRegister value,
                      const StyleModelIdentity &id = identity)
{
    return StylePreviewKey::make(transcript, *StylePreview::context(value, americanEnglish), id);
}

// Padding with zeros to 64 characters makes the keys sort like their numbers, so key(1) comes
// before key(2). The tie at the cut below relies on this.
StylePreviewKey key(int n)
{
    return StylePreviewKey(QString::number(n).rightJustified(64, u'0'));
}

StylePreviewResult resultAt(double seconds)
{
    return { u"text"_s, std::nullopt, Dates::fromReferenceSeconds(seconds) };
}

} // namespace

TEST(StylePreview, ContextsVaryOnlyByRegisterAndLanguage)
{
    for (const char16_t *tag : { u"en", u"de-AT" })
        EXPECT_EQ(
            StylePreview::context(StyleRegister::off, SpokenLanguage(QString::fromUtf16(tag))),
            std::nullopt);
    const auto verbatim = StylePreview::context(StyleRegister::verbatim, americanEnglish);
    const auto clean = StylePreview::context(StyleRegister::clean, americanEnglish);
    const auto formal = StylePreview::context(StyleRegister::formal, americanEnglish);
    ASSERT_TRUE(verbatim && clean && formal);
    EXPECT_FALSE(verbatim->formatsStructure);
    EXPECT_TRUE(clean->formatsStructure);
    EXPECT_TRUE(formal->formatsStructure);
    // Nothing specific to a user or application enters the context, so the same register and
    // language give the same prompt and with it the same key.
    for (const auto &context : { *verbatim, *clean, *formal }) {
        EXPECT_TRUE(context.dictionary.isEmpty());
        EXPECT_TRUE(context.customInstructions.isEmpty());
        EXPECT_EQ(context.appName, std::nullopt);
        EXPECT_EQ(context.writtenLanguage, std::nullopt);
        EXPECT_EQ(context.language, americanEnglish);
    }
    EXPECT_EQ(formal->profile, StyleProfile::formal());
}

TEST(StylePreviewKey, FingerprintFollowsEveryIngredient)
{
    const QString sentence = u"um so i pushed the fix"_s;
    const auto base = keyOf(sentence, StyleRegister::clean);
    EXPECT_EQ(base, keyOf(sentence, StyleRegister::clean));
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(base.fingerprint()).hasMatch());

    // Each variant changes one ingredient and leaves the rest alone, so a failure points to the
    // ingredient that is not hashed.
    auto otherRuntime = identity;
    otherRuntime.runtime = u"0.5.2"_s;
    auto otherDigest = identity;
    otherDigest.digest = u"sha256:abd"_s;
    EXPECT_NE(base, keyOf(sentence, StyleRegister::clean, otherRuntime));
    EXPECT_NE(base, keyOf(sentence, StyleRegister::clean, otherDigest));
    EXPECT_NE(base, keyOf(sentence + u" now"_s, StyleRegister::clean));
    EXPECT_NE(base, keyOf(sentence, StyleRegister::formal));
}

TEST(StylePreviewKey, HashedBytesAreSortedCompactAndEscaped)
{
    const auto context = *StylePreview::context(StyleRegister::clean, americanEnglish);
    const QByteArray bytes = StylePreviewKey::ingredients(u"a \"b\""_s, context, identity);
    // The members come in alphabetical order, from digest to user, without spaces, and a slash is
    // written as \/. A change to this form changes the hash.
    EXPECT_TRUE(bytes.startsWith(
        R"({"digest":"sha256:abc","model":"qwen2.5:3b","options":{"num_ctx":8192,"temperature":0},"runtime":"0.5.1","system":")"));
    EXPECT_TRUE(bytes.endsWith(
        R"(,"user":"<transcript>a \"b\"<\/transcript>\nRewrite the text inside the tags. Do not reply to it."})"));
    // The line breaks of the prompt must appear as the two characters \n. The next check makes
    // sure that the prompt does contain one, since this would otherwise prove nothing.
    EXPECT_FALSE(bytes.contains('\n'));
    ASSERT_TRUE(PromptAssembler::systemPrompt(context).contains(u'\n'));
    EXPECT_TRUE(bytes.contains(R"(.\n)") || bytes.contains(R"(\n\n)"));
    EXPECT_EQ(
        StylePreviewKey::make(u"a \"b\""_s, context, identity).fingerprint(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

TEST(StylePreviewCache, PrunesTheOldestBeyondTheLimit)
{
    StylePreviewCache cache;
    // Times run from 1000 to 1119 and fill the cache to its limit of 120. The store at 5000 is one
    // too many, so key 0 with time 1000 goes.
    for (int i = 0; i < 120; ++i)
        cache.store(resultAt(1000 + i), key(i));
    cache.store(resultAt(5000), key(500));
    EXPECT_EQ(cache.results().size(), 120u);
    EXPECT_EQ(cache.result(key(0)), std::nullopt);
    EXPECT_TRUE(cache.result(key(500)));

    // Replacing an entry removes nothing, whatever its time.
    cache.store(resultAt(1), key(5));
    EXPECT_EQ(cache.results().size(), 120u);
    // Now key 5 is the oldest; a result older than everything is dropped by its own store.
    cache.store(resultAt(0), key(600));
    EXPECT_EQ(cache.result(key(600)), std::nullopt);
    EXPECT_TRUE(cache.result(key(5)));

    // Equal times at the cut: the smaller fingerprint goes.
    StylePreviewCache ties;
    for (int i = 0; i < 119; ++i)
        ties.store(resultAt(9000), key(1000 + i));
    // key 1 brings the cache to 120 entries and key 2 to 121, so one has to go. Both have time 10,
    // and the fingerprint decides.
    ties.store(resultAt(10), key(1));
    ties.store(resultAt(10), key(2));
    EXPECT_EQ(ties.result(key(1)), std::nullopt);
    EXPECT_TRUE(ties.result(key(2)));
}

TEST(StylePreviewCacheCodec, EncodesAndDecodesEntryByEntry)
{
    StylePreviewCache cache;
    // The half second has to survive the round trip, or the comparison with the decoded cache
    // fails.
    cache.store({ u"Hi."_s, std::nullopt, Dates::fromReferenceSeconds(100.5) }, key(1));
    cache.store({ u"hi"_s, PolishRejection::expanded, Dates::fromReferenceSeconds(200) }, key(2));
    const QByteArray bytes = StylePreviewCacheCodec::encode(cache);
    // The member is written only for the entry that was rejected.
    EXPECT_EQ(bytes.count("rejection"), 1);
    EXPECT_TRUE(bytes.contains("\"expanded\""));
    const QDateTime now = Dates::fromReferenceSeconds(999);
    EXPECT_EQ(StylePreviewCacheCodec::decode(bytes, now), cache);

    const auto mixed = StylePreviewCacheCodec::decode(
        R"({"results": {"a": {"text": "ok", "storedAt": 5},
                        "b": {"text": "x", "rejection": "shouting"},
                        "c": {"text": 3},
                        "d": {"text": "y", "rejection": 4},
                        "e": {"text": "z", "storedAt": "late"},
                        "f": {"text": "new", "rejection": null}}, "other": 1})",
        now);
    ASSERT_TRUE(mixed);
    // a and f remain. b has an unknown rejection, c a text that is no string, d a rejection that
    // is no string and e a time that is no number. For f, null means no rejection, and the missing
    // time is filled with now.
    EXPECT_EQ(mixed->results().size(), 2u);
    EXPECT_EQ(mixed->results().at(u"f"_s).storedAt, now);

    EXPECT_EQ(StylePreviewCacheCodec::decode("[]", now), std::nullopt);
    // A results member of the wrong type rejects the whole document, whereas a missing one, as two
    // lines below, reads as an empty cache.
    EXPECT_EQ(StylePreviewCacheCodec::decode(R"({"results": []})", now), std::nullopt);
    EXPECT_EQ(StylePreviewCacheCodec::decode("nope", now), std::nullopt);
    EXPECT_EQ(StylePreviewCacheCodec::decode(R"({"other": 1})", now), StylePreviewCache());

    // A file above the limit loads whole; the next store brings it down to the limit.
    std::map<QString, StylePreviewResult> many;
    for (int i = 0; i < 130; ++i)
        many.emplace(key(i).fingerprint(), resultAt(100 + i));
    const auto loaded = StylePreviewCacheCodec::decode(
        StylePreviewCacheCodec::encode(StylePreviewCache(many)), now);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->results().size(), 130u);
    StylePreviewCache grown = *loaded;
    // This makes 131 entries, so a single store has to remove the 11 oldest and not just one.
    grown.store(resultAt(10000), key(999));
    EXPECT_EQ(grown.results().size(), 120u);
}
