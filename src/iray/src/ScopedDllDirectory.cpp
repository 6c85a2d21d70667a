/*
 * Reads the old search directory in the initializer list, before the body replaces it; an empty
 * folder is passed on too, not skipped.
 */
#include "iray/src/ScopedDllDirectory.h"

#include "platform/src/DynamicLibrary.h"

namespace Qvx {
namespace IRay {
namespace IRayTools {

ScopedDllDirectory::ScopedDllDirectory(const std::string& directory)
    : previous_(DynamicLibrary::searchDirectory().left(keptLength))
{
    DynamicLibrary::setSearchDirectory(QString::fromStdString(directory));
}

ScopedDllDirectory::~ScopedDllDirectory()
{
    DynamicLibrary::setSearchDirectory(previous_);
}

} // namespace IRayTools
} // namespace IRay
} // namespace Qvx
