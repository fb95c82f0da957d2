#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

namespace morvane {

// A failure that a step does not handle itself. The message is a few plain
// words for the status line or a message box; it never carries secrets.
class Failure : public std::exception
{
public:
    explicit Failure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace morvane
