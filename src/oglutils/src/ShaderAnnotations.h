/*
 * Holds the result of one annotation parse: the params and states, the optional blocks with their
 * flags, and the errors. The parser, as a friend, fills the private fields directly; other code
 * goes through getters overloaded on the value category. A named object hands out copies, or a
 * reference for the metadata, while an expiring one gives up the field asked for.
 */
#pragma once

#include "oglutils/src/ShaderAnnotationBlock.h"
#include "oglutils/src/ShaderAnnotationError.h"
#include "oglutils/src/ShaderDefinition.h"
#include "oglutils/src/ShaderParam.h"

#include <QList>
#include <utility>

namespace Qvx {
namespace OGLHelpers {

class ShaderAnnotationParser;

// Everything the "//:" annotations of one shader source declare, and the problems found in them.
// Built by parseShaderAnnotations; read through copies, or moved out of an expiring value.
class ShaderAnnotations
{
public:
    QList<ShaderParam> params() const& { return params_; }
    // Moves out this one field only, so a caller may apply std::move to the same object again for
    // the next getter.
    QList<ShaderParam> params() && { return std::move(params_); }
    QList<ShaderState> states() const& { return states_; }
    QList<ShaderState> states() && { return std::move(states_); }
    ShaderAnnotationBlock<ShaderStackDefinition> stacks() const& { return stacks_; }
    ShaderAnnotationBlock<ShaderStackDefinition> stacks() && { return std::move(stacks_); }
    ShaderAnnotationBlock<ShaderMaterialDefinition> materials() const& { return materials_; }
    ShaderAnnotationBlock<ShaderMaterialDefinition> materials() && { return std::move(materials_); }
    // Returns a reference, unlike its neighbours, so the result must not outlive this object.
    const ShaderMetadataBlock& metadata() const& { return metadata_; }
    ShaderMetadataBlock metadata() && { return std::move(metadata_); }
    QList<ShaderAnnotationError> errors() const& { return errors_; }
    QList<ShaderAnnotationError> errors() && { return std::move(errors_); }

    // The moving getters leave these flags alone: one that was true stays true after its block was
    // moved out.
    bool hasStacks() const { return hasStacks_; }
    bool hasMaterials() const { return hasMaterials_; }
    bool hasMetadata() const { return hasMetadata_; }

private:
    friend class ShaderAnnotationParser;

    QList<ShaderParam> params_;
    QList<ShaderState> states_;
    bool hasStacks_ = false;
    ShaderAnnotationBlock<ShaderStackDefinition> stacks_;
    bool hasMaterials_ = false;
    ShaderAnnotationBlock<ShaderMaterialDefinition> materials_;
    bool hasMetadata_ = false;
    ShaderMetadataBlock metadata_;
    QList<ShaderAnnotationError> errors_;
};

} // namespace OGLHelpers
} // namespace Qvx
