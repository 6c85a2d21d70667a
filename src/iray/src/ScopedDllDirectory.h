#pragma once

// Makes a folder the directory the library loader searches first (DynamicLibrary's search directory) for the
// length of a scope, and puts back the one before, of which the first 2017 characters are kept.

#include <QString>
#include <string>

namespace Qvx {
namespace IRay {
namespace IRayTools {

class ScopedDllDirectory
{
public:
    static constexpr int keptLength = 2017;

    explicit ScopedDllDirectory(const std::string& directory);
    ~ScopedDllDirectory();
    ScopedDllDirectory(const ScopedDllDirectory&) = delete;
    ScopedDllDirectory& operator=(const ScopedDllDirectory&) = delete;

private:
    QString previous_;
};

} // namespace IRayTools
} // namespace IRay
} // namespace Qvx
