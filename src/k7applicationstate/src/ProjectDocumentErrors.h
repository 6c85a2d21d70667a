#pragma once

#include <QString>
#include <stdexcept>

namespace Qvx {

// A document or the project cannot be written. When the project wraps a failure in it, the caught
// exception is nested inside (std::throw_with_nested), so the whole chain can be logged.
class save_document_error : public std::runtime_error
{
public:
    explicit save_document_error(const char* message)
        : std::runtime_error(message)
    {
    }
    explicit save_document_error(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    explicit save_document_error(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// A saved document or project cannot be re-bound to the archive it was saved into.
class relocate_document_error : public std::runtime_error
{
public:
    explicit relocate_document_error(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    explicit relocate_document_error(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace Qvx
