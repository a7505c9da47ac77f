/*
 * Builds the short text at the right of each settings index row, and the flag that marks a row as
 * a fault. Each page has one function that works from its arguments alone; most wrap their text
 * with plain(), and only keys() and permissions() can set the flag themselves. forIndex() is a
 * last step over a finished value, where overall readiness can still raise the flag on the
 * permissions row.
 */
#include "Shell/SettingsValue.h"

namespace Quillora::SettingsValues {

namespace {
SettingsValue plain(const QString &text)
{
    return { text, false };
}
} // namespace

SettingsValue keys(const std::optional<QString> &pushToTalkGlyph)
{
    // An empty glyph counts as no key, otherwise the row would read just " hold".
    if (!pushToTalkGlyph || pushToTalkGlyph->isEmpty())
        return { QStringLiteral("No key"), true };
    return plain(*pushToTalkGlyph + QStringLiteral(" hold"));
}

SettingsValue language(const std::optional<PinnedLanguage> &pinned)
{
    if (!pinned)
        return plain(QStringLiteral("Auto"));
    // An empty name is treated like a missing one, so the row shows the tag instead of a blank.
    if (pinned->name && !pinned->name->isEmpty())
        return plain(*pinned->name);
    return plain(pinned->tag);
}

SettingsValue sound(bool playsCues, CueLoudness loudness, bool showsPill)
{
    // Stands when cues are off, whatever the loudness. The pill is judged separately below, so no
    // cues and a hidden pill give "No cue, no pill".
    QString text = QStringLiteral("No cue");
    if (playsCues) {
        switch (loudness) {
        case CueLoudness::faint:
            text = QStringLiteral("Faint cue");
            break;
        case CueLoudness::soft:
            text = QStringLiteral("Soft cue");
            break;
        case CueLoudness::normal:
            text = QStringLiteral("Normal cue");
            break;
        }
    }
    if (!showsPill)
        text += QStringLiteral(", no pill");
    return plain(text);
}

SettingsValue voiceCommands(bool enabled)
{
    return plain(enabled ? QStringLiteral("On") : QStringLiteral("Off"));
}

SettingsValue notes(const std::optional<QString> &storedPath)
{
    QString path = storedPath.value_or(QString());
    // A folder written with a trailing separator still names its last component ("…/Writing/"
    // is "Writing"); the root alone stays "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return plain(QStringLiteral("Quillora Notes"));
    // Must come before the cut below, which would leave nothing after the only slash.
    if (path == u"/")
        return plain(path);
    // "/home/me/Writing/" has lost its last slash by now and gives "Writing". Without any slash
    // lastIndexOf() returns -1, so the cut starts at 0 and keeps the whole path.
    return plain(path.mid(path.lastIndexOf(u'/') + 1));
}

SettingsValue history(bool capturesEveryDictation, RetentionPolicy retention)
{
    if (!capturesEveryDictation)
        return plain(QStringLiteral("Off"));
    switch (retention) {
    case RetentionPolicy::keepForever:
        return plain(QStringLiteral("Keep forever"));
    case RetentionPolicy::days30:
        return plain(QStringLiteral("Keep for 30 days"));
    case RetentionPolicy::days90:
        return plain(QStringLiteral("Keep for 90 days"));
    case RetentionPolicy::days365:
        return plain(QStringLiteral("Keep for a year"));
    }
    return plain(QStringLiteral("Keep forever"));
}

SettingsValue privacy(bool speechLeaves, bool textLeaves)
{
    // The case of both comes first, since either single test below would also match it and name
    // only half.
    if (speechLeaves && textLeaves)
        return plain(QStringLiteral("Speech + text leave"));
    if (speechLeaves)
        return plain(QStringLiteral("Speech leaves"));
    if (textLeaves)
        return plain(QStringLiteral("Text leaves"));
    return plain(QStringLiteral("Nothing leaves"));
}

SettingsValue permissions(int problemCount)
{
    // A negative count reads as no problems.
    if (problemCount <= 0)
        return plain(QStringLiteral("All granted"));
    if (problemCount == 1)
        return { QStringLiteral("1 needs you"), true };
    return { QString::number(problemCount) + QStringLiteral(" need you"), true };
}

SettingsValue connectors()
{
    return plain(QStringLiteral("Not live yet"));
}

SettingsValue about(AppTheme theme)
{
    switch (theme) {
    case AppTheme::System:
        return plain(QStringLiteral("System"));
    case AppTheme::Light:
        return plain(QStringLiteral("Light"));
    case AppTheme::Dark:
        return plain(QStringLiteral("Dark"));
    }
    return plain(QStringLiteral("System"));
}

SettingsValue account()
{
    return plain(QStringLiteral("Required"));
}

SettingsValue dataAndPrivacy()
{
    return plain(QStringLiteral("Your account and usage"));
}

std::optional<SettingsValue> forIndex(SettingsPage page, std::optional<SettingsValue> value,
                                      bool readinessHasUrgentProblem)
{
    // Only ever raises the flag: a fault set by permissions() stays when readiness is not urgent.
    // A missing value stays missing, and the change is made to this function's own copy.
    if (value && page == SettingsPage::permissions && readinessHasUrgentProblem)
        value->isFault = true;
    return value;
}

} // namespace Quillora::SettingsValues
