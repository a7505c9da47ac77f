#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

// The guard's English word lists. Everything is lower case and written without apostrophes,
// because the texts they are matched against are normalised the same way. Built once.
namespace Quillora::Lexicon {

// Phrases that give away a model talking about the transcript or its own rewriting.
const QStringList &metaMarkers();
// Phrases of an assistant offering help, apologising, refusing or asking for more.
const QStringList &assistantMarkers();
// Milder assistant phrases, held against a rewrite only when it also adds content.
const QStringList &softAssistantMarkers();
// Spoken forms and the written word they stand for ("gonna" → "going").
const QHash<QString, QString> &canonical();
const QList<std::pair<QString, QString>> &fillerBigrams();
const QSet<QString> &numberWords();
// Words that never count as content (number words included).
const QSet<QString> &ignored();
const QSet<QString> &conversationOpeners();
const QSet<QString> &interrogatives();
const QSet<QString> &questionAuxiliaries();
const QSet<QString> &questionSubjects();

} // namespace Quillora::Lexicon
