#pragma once

#include "Polish/PolishEventStream.h"
#include "Polish/PolishService.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

namespace Quillora {

class QuilloraSession;

// The polisher of every dictation whose register runs a model: one POST of "v1/polish" to the
// service, read as server-sent events. The service keeps the prompt; this sends the transcript,
// the profile key and the context fields.
class QuilloraPolisher final : public PolishService {
public:
    QuilloraPolisher(QuilloraSession *session, QUrl baseURL, QNetworkAccessManager *network);

    AsyncStream<QString> polish(const QString &transcript, const PolishContext &context) override;

    // The JSON body of one polish request.
    static QByteArray requestBody(const QString &transcript, const PolishContext &context);
    // "verbatim", "formal" or "clean" for the profile's name.
    static QString profileKey(const QString &profileName);

    // The most the body of a refused polish may hold: the service's error envelope, a few hundred
    // bytes.
    static constexpr qsizetype refusalReplyCeiling = 1024 * 1024;
    // The most a streamed polish may send in all: its events carry the polished text a few words
    // at a time, a few hundred bytes each, and the text is about as long as the transcript of one
    // segment. The text gathered takes twice its bytes in memory, and again in each copy the
    // dictation's preview is taken into (the pill's words, an open page), so the ceiling stays far
    // below what a flood of text would then hold.
    static constexpr qsizetype streamReplyCeiling = 4 * 1024 * 1024;

private:
    static QCoro::Task<> exchange(QPointer<QuilloraSession> session, QUrl baseURL,
                                  QPointer<QNetworkAccessManager> network, QByteArray body,
                                  AsyncStream<QString> stream,
                                  std::shared_ptr<Internal::PolishExchange> control);
    static QCoro::Task<> run(QPointer<QuilloraSession> session, QUrl baseURL,
                             QPointer<QNetworkAccessManager> network, QByteArray body,
                             AsyncStream<QString> stream,
                             std::shared_ptr<Internal::PolishExchange> control);

    QPointer<QuilloraSession> m_session;
    QUrl m_baseURL;
    QPointer<QNetworkAccessManager> m_network;
};

} // namespace Quillora
