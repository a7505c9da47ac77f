#pragma once

#include "app/Engines/Coordinator/Coordinator.h"

namespace Quillora {

// One begun dictation: where it was aimed and what became of it. The coordinator's own record,
// shared by its files.
struct Coordinator::Session {
    CaptureAim aim;
    SpokenLanguage language;
    QString transcript;
    PolishPreview preview;
    // Uptime of the begin; none once the session was cancelled or its microphone failed.
    std::optional<double> start;
    // The user is still speaking into this session: its microphone is open.
    bool dictating = false;
    bool streamingIntoPage = false;
    bool producedText = false;
    // The controller has sent this session's text (or the session was rescued).
    bool delivered = false;
    // The service refused something of this session (its code); none when nothing was refused.
    std::optional<QString> refusal;
    // A polish of this session failed without a refusal: its words go in as they were heard.
    bool polishFailed = false;
    // The service answered something of this session with an error of its own (a server error):
    // it was reached, it just did not deliver.
    bool serviceFailed = false;
    // The session ended with an error (its words, if any, were rescued).
    bool failed = false;
    // Why the session failed, when it was not the service (the microphone went away).
    std::optional<QString> failure;
    // Every sample the microphone gave this session, kept until it ends: a session that fails
    // before anything was transcribed keeps its recording for another try.
    QByteArray recording;
    // A kept recording transcribed on the user's request, long after it was heard: its words go
    // to the clipboard and the history, its language is not learned again.
    bool retried = false;
    // When a retried recording was spoken: its history row carries that time.
    std::optional<QDateTime> heardAt;
    // Runs once the history has taken the session's words (true), or could not (false).
    std::function<void(bool inHistory)> landed;
};

} // namespace Quillora
