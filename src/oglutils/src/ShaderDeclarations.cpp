/*
 * Merges the parameter lists of the stages into one list without repeated names.
 */
#include "oglutils/src/ShaderDeclarations.h"

#include <QSet>

namespace Qvx {
namespace OGLHelpers {

std::vector<ShaderParam> programDeclarations(const ShaderDescriptions& descriptions)
{
    std::vector<ShaderParam> out;
    QSet<QString> seen;
    for (const ShaderDescription& stage : descriptions) {
        for (const ShaderParam& param : stage.params) {
            // Only the name is compared, so a later declaration with another type or value is
            // dropped too.
            if (seen.contains(param.name))
                continue;
            seen.insert(param.name);
            out.push_back(param);
        }
    }
    return out;
}

} // namespace OGLHelpers
} // namespace Qvx
