#pragma once

// What the vocabulary sync asks of the Quillora service: whether someone is signed in, and one
// exchange that sends the local changes and returns the account's whole vocabulary.

#include "Base/Cancel.h"
#include "Service/QuilloraSession.h"
#include "Words/VocabularyWire.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace Quillora {

class VocabularyExchange {
public:
    virtual ~VocabularyExchange();
    virtual bool isSignedIn() const = 0;
    // Sends `changes`; returns the service's whole vocabulary, tombstones included. Throws on any
    // failure; a cancelled `cancel` abandons the request with a failure.
    virtual QCoro::Task<VocabularyWire> sync(VocabularyWire changes, CancelToken cancel) = 0;
};

// The exchange over the one authenticated session: POST "v1/me/vocabulary/sync" with
// {"changes": message}; the reply body is a bare message. No retry after a refusal.
class QuilloraVocabularyExchange final : public VocabularyExchange {
public:
    static constexpr std::chrono::seconds timeLimit { 60 };
    // The reply is the account's whole vocabulary, the same as the session's vocabulary replies.
    static constexpr qsizetype replyCeiling = QuilloraSession::vocabularyReplyCeiling;

    explicit QuilloraVocabularyExchange(QuilloraSession *session);

    bool isSignedIn() const override;
    QCoro::Task<VocabularyWire> sync(VocabularyWire changes, CancelToken cancel) override;

private:
    QuilloraSession *m_session;
};

} // namespace Quillora
