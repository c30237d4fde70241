#pragma once

#include <QString>
#include <stdexcept>

namespace site {

// A failure that can be shown to the user as it stands: the text says what went wrong.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The text of any exception, for a message box.
QString describe(const std::exception &e);

} // namespace site
