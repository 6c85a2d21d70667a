/*
 * Saves the old directory before switching and leaves restoring to the destructor, which treats an
 * empty saved path as nothing to undo.
 */
#include "iray/src/ScopedCurrentDir.h"

#include "iray/src/FileUtils.h"

namespace Qvx {
namespace IRay {
namespace IRayTools {

ScopedCurrentDir::ScopedCurrentDir(const std::string& directory)
{
    if (directory.empty())
        return;
    previous_ = currentPath();
    setCurrentPath(directory);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    if (!previous_.empty())
        setCurrentPath(previous_);
}

} // namespace IRayTools
} // namespace IRay
} // namespace Qvx
