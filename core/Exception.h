#pragma once

#include <QString>
#include <exception>
#include <string>

// The one exception type for the program's own messages. Errors of the platform (files,
// conversions, the system) are thrown as the same type carrying the platform's own message.
class Exception : public std::exception
{
public:
    explicit Exception(const QString& Message);

    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};
