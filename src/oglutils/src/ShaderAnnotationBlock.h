#pragma once

#include "oglutils/src/ShaderAnnotationToken.h"

#include <QList>
#include <QVariantMap>

namespace Qvx {
namespace OGLHelpers {

// What one "stacks" or "materials" directive declared: its valid definitions and where its text came from.
template <typename Item> struct ShaderAnnotationBlock
{
    QList<Item> items;
    ShaderAnnotationToken directiveToken;
    QList<ShaderAnnotationToken> textTokens;
};

// What the "metadata" directive declared, member by member.
struct ShaderMetadataBlock
{
    QVariantMap values;
    ShaderAnnotationToken directiveToken;
    QList<ShaderAnnotationToken> textTokens;
};

} // namespace OGLHelpers
} // namespace Qvx
