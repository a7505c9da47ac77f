#pragma once

#include <QtCore/QString>

#include <exception>

namespace Quillora {

// The one base of every failure the system throws. `description()` is the sentence a user may
// be shown; `what()` carries the same text in UTF-8 for logs and test output.
class Error : public std::exception {
public:
    explicit Error(QString description);
    ~Error() override;

    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// Thrown where an operation is abandoned because its caller cancelled it.
class CancelledError : public Error {
public:
    CancelledError();
};

// The sentence that describes a caught failure: an Error's description, another exception's
// what(), or a general sentence for anything else (including no exception at all).
QString describe(const std::exception_ptr &error);

} // namespace Quillora
