#pragma once

#include <QString>
#include <assimp/LogStream.hpp>

namespace Qvx {

// Forwards the importer's log lines of one severity to the application log on "Assimp"; errors also reach
// "Scene 3D" without the importer's "Error, T<n>:" prefix, so they show in the log window.
class QvxAssimpLogStream_ : public Assimp::LogStream
{
public:
    // 1 debugging, 2 info, 4 warning, 8 error.
    explicit QvxAssimpLogStream_(int severity);
    void write(const char* message) override;

private:
    QString channel_;
    int severity_;
};

// Creates the importer's process-wide logger with our four streams, once; concurrent first callers wait.
void ensureImporterLogger();

} // namespace Qvx
