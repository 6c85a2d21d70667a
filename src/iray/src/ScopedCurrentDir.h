#pragma once

// Makes a folder the process's current directory for the length of a scope. The current directory is the
// whole process's: used on the thread that loads the path tracer and its plug-ins, while nothing else
// depends on it.

#include <string>

namespace Qvx {
namespace IRay {
namespace IRayTools {

class ScopedCurrentDir
{
public:
    // An empty folder changes nothing.
    explicit ScopedCurrentDir(const std::string& directory);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::string previous_;
};

} // namespace IRayTools
} // namespace IRay
} // namespace Qvx
