/*
 * Loads the path-tracer library from a folder, obtains its main interface through the exported
 * factory function, and unloads it again. The members are filled only after the factory is found,
 * so a failed `load` leaves them as they were.
 */
#include "iray/src/InitInfo.h"

#include "iray/src/LogMgr.h"
#include "iray/src/ScopedCurrentDir.h"
#include "iray/src/ScopedDllDirectory.h"
#include "iray/src/SystemErrorText.h"

namespace Qvx {
namespace IRay {
namespace IRayTools {

namespace {

std::string failure(const char* what, int code)
{
    return std::string(what) + " (ErrorCode: " + std::to_string(code) + "): " + systemErrorText(code);
}

} // namespace

bool InitInfo::load(const std::string& directory, const std::shared_ptr<LogMgr>& logMgr, const char* file)
{
    const std::string name = file != nullptr ? file : defaultLibraryFile;
    DynamicLibrary::Module loaded = nullptr;
    int code = 0;
    {
        ScopedCurrentDir currentDir(directory);
        ScopedDllDirectory dllDirectory(directory);
        loaded = DynamicLibrary::load(QString::fromStdString(name));
        // Read before the two directory guards end, since their clean-up may make system calls
        // that replace the error code.
        if (loaded == nullptr)
            code = DynamicLibrary::lastError();
    }
    if (loaded == nullptr) {
        logMgr->warning(failure("Failed to load library", code));
        return false;
    }
    auto factory = reinterpret_cast<ptsdk::Neuray_factory>(DynamicLibrary::symbol(loaded, "mi_neuray_factory"));
    if (factory == nullptr) {
        logMgr->warning(failure("GetProcAddress error", DynamicLibrary::lastError()));
        // A library without the factory is of no use: it does not stay loaded.
        DynamicLibrary::unload(loaded);
        return false;
    }
    // May give null for an API version the library does not provide; `load` still returns true,
    // and the caller must test `neuray`.
    neuray = factory(nullptr, ptsdk::NEURAY_API_VERSION);
    libraryFile = name;
    module = loaded;
    return true;
}

bool InitInfo::unload(const std::shared_ptr<LogMgr>& logMgr)
{
    // Release `neuray` and everything obtained from it before this call. On failure `module` keeps
    // its value, as the library is still loaded.
    if (DynamicLibrary::unload(module)) {
        module = nullptr;
        return true;
    }
    logMgr->warning(failure("Failed to unload library", DynamicLibrary::lastError()));
    return false;
}

} // namespace IRayTools
} // namespace IRay
} // namespace Qvx
