#pragma once

// The loaded path-tracer library: its main object and its module. Used on the thread that owns the library
// manager.

#include "platform/src/DynamicLibrary.h"
#include "ptsdk/Handle.h"
#include "ptsdk/INeuray.h"

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class LogMgr;

namespace IRayTools {

struct InitInfo
{
    // The library file looked for when none is named.
    static constexpr const char* defaultLibraryFile = "libneuray.so";

    // Loads `libraryFile` (the default when null) from `directory`, with that directory current and searched
    // first for the load only, and asks its factory for the main object. False, with a warning, when the file
    // does not load or has no factory; true also when the factory answers nothing (`neuray` stays empty).
    bool load(const std::string& directory, const std::shared_ptr<LogMgr>& logMgr, const char* libraryFile);
    // Unloads the module; false, with a warning, when the system refuses.
    bool unload(const std::shared_ptr<LogMgr>& logMgr);

    ptsdk::Handle<ptsdk::INeuray> neuray;
    std::string libraryFile;
    DynamicLibrary::Module module = nullptr;
};

} // namespace IRayTools
} // namespace IRay
} // namespace Qvx
