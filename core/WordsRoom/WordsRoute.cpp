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

void WordsRoute::makeSnippet(const QString &text)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return;
    const QUuid id = m_model.addSnippet(QString(), trimmed);
    setFocus(Focus { Kind::snippet, id });
    Q_EMIT presentRequested(Room::snippets);
}

std::optional<QUuid> WordsRoute::take(Kind kind)
{
    if (!m_focus || m_focus->kind != kind)
        return std::nullopt;
    const QUuid id = m_focus->id;
    setFocus(std::nullopt);
    return id;
}

std::optional<QUuid> WordsRoute::takeWord()
{
    return take(Kind::word);
}

std::optional<QUuid> WordsRoute::takeSnippet()
{
    return take(Kind::snippet);
}

} // namespace Quillora
