#pragma once

#include <QString>
#include <exception>

// The one exception type of the lower layers. Its message is the text the user
// sees; handlers show it as it stands.
class VerixaError : public std::exception {
public:
    explicit VerixaError(QString message)
        : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};
