#pragma once

#include "Base/AsyncStream.h"
#include "Dictation/TranscriptModels.h"

#include <QtCore/QByteArray>

#include <QCoro/QCoroTask>

namespace Quillora {

// A speech-to-text back end, one instance per dictation. The session calls startSession() once,
// then send() for every captured chunk (16-bit little-endian mono PCM at 16 kHz, whole samples;
// chunks may already arrive while startSession() is still suspended), then exactly one of
// endSession() or abandonSession(). Implementations run their operations one at a time in the
// order the calls arrive.
//
// The stream buffers without limit and ends after endSession()/abandonSession(): normally for a
// complete transcript, with an error (a back end's own, or a QuilloraAPIError from the service)
// for a failed dictation.
class TranscriptionService {
public:
    virtual ~TranscriptionService() = default;

    // Throws when the back end cannot begin at all; nothing is streamed then.
    virtual QCoro::Task<AsyncStream<TranscriptUpdate>> startSession() = 0;

    // Never fails towards the caller: delivery problems are reported through the stream.
    virtual QCoro::Task<> send(QByteArray audio) = 0;

    // The user stopped speaking: deliver what is left, then end the stream. Never fails.
    virtual QCoro::Task<> endSession() = 0;

    // The utterance is thrown away: stop as quickly as possible and end the stream. Back ends
    // with nothing faster to do simply end the session normally. Never fails.
    virtual QCoro::Task<> abandonSession() { co_await endSession(); }
};

} // namespace Quillora
