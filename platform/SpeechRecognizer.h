#pragma once

#include "Results.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace Quillora {

// The on-device recogniser: one utterance at a time, fed 16 kHz mono signed 16-bit audio. It
// reports its growing hypothesis of the whole utterance as it goes and the final one after the
// end, as signals on the thread that owns it; the recognising itself runs elsewhere.
class SpeechRecognizer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Availability availability() const = 0;
    // Whether a change of availability() is announced through availabilityMayHaveChanged()
    // right now; one that is not must be asked again to be seen changing.
    virtual bool followsAvailability() const { return false; }
    // Language tags with a model on this machine.
    virtual QStringList supportedLocales() const = 0;
    // Starts an utterance. `expected`, when given, limits recognition to those sentences (a
    // grammar); otherwise the general language model listens.
    virtual ActionResult begin(const QString &locale, const QStringList &expected = {}) = 0;
    virtual void feed(const QByteArray &pcm) = 0;
    // No more audio: the final hypothesis follows.
    virtual void end() = 0;
    // Drops the utterance; nothing more is reported for it.
    virtual void cancel() = 0;

Q_SIGNALS:
    void partial(const QString &cumulative);
    void finalResult(const QString &cumulative);
    void failed(const QString &message);
    // What availability() reads from (a model installed or taken away) may have changed.
    void availabilityMayHaveChanged();
};

} // namespace Quillora
