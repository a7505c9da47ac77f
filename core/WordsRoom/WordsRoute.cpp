/*
 * Adds an entry to the words model, keeps its id as the one pending focus, and asks for the
 * matching room, which then takes the focus and so clears it. There is a single slot, so a newer
 * request replaces one not yet taken. The focus is set before the room is requested, so a room
 * shown directly by that signal already finds it.
 */
#include "WordsRoom/WordsRoute.h"

#include "Base/ChangeSetter.h"
#include "Base/Text.h"
#include "Words/WordsModel.h"

namespace Quillora {

WordsRoute::WordsRoute(WordsModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
}

void WordsRoute::setFocus(std::optional<Focus> focus)
{
    assignIfChanged(m_focus, std::move(focus), this, &WordsRoute::focusChanged);
}

void WordsRoute::addToDictionary(const QString &text)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return;
    const QUuid id = m_model.addWord(trimmed);
    setFocus(Focus { Kind::word, id });
    Q_EMIT presentRequested(Room::dictionary);
}

void WordsRoute::makeSnippet(const QString &text, bool fromWord)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return;
    const QUuid id = m_model.addSnippet(QString(), trimmed);
    setFocus(Focus { Kind::snippet, id, fromWord ? std::optional(trimmed) : std::nullopt });
    Q_EMIT presentRequested(Room::snippets);
}

std::optional<WordsRoute::Focus> WordsRoute::take(Kind kind)
{
    if (!m_focus || m_focus->kind != kind)
        return std::nullopt;
    // Copied first, because clearing the focus would empty the value being returned.
    const Focus taken = *m_focus;
    setFocus(std::nullopt);
    return taken;
}

std::optional<QUuid> WordsRoute::takeWord()
{
    const std::optional<Focus> taken = take(Kind::word);
    return taken ? std::optional(taken->id) : std::nullopt;
}

std::optional<WordsRoute::Focus> WordsRoute::takeSnippet()
{
    return take(Kind::snippet);
}

} // namespace Quillora

#include "moc_WordsRoute.cpp"
