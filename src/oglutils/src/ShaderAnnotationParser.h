#pragma once

#include "oglutils/src/ShaderAnnotations.h"

#include <QString>
#include <deque>

namespace Qvx {
namespace OGLHelpers {

using ShaderAnnotationTokens = std::deque<ShaderAnnotationToken>;

// Reads the "//:" annotations of a complete (already assembled) GLSL source. Never throws: every problem
// becomes an entry of errors(), the faulty item is left out and the rest of the source is still read.
// Keeps no state between calls, so any thread may call it.
ShaderAnnotations parseShaderAnnotations(const QString& source);

// The first stage of the parser: the source cut into keyword and text tokens, line by line.
ShaderAnnotationTokens tokenizeShaderAnnotations(const QString& source);

// The parse stages over one token stream; the state of one parseShaderAnnotations call.
class ShaderAnnotationParser
{
public:
    explicit ShaderAnnotationParser(ShaderAnnotationTokens tokens);
    ShaderAnnotations run();

private:
    void nextDirective(ShaderAnnotationToken& current);
    bool parseParamBody(ShaderParam& param);
    bool parseParamValue(const QStringList& pieces, ShaderParam& param);
    void parseUniformDeclaration(ShaderParam& param);
    bool parseState(ShaderState& state);
    // Collects the text of a block up to the next directive or uniform line; with rejectArguments a
    // parameter kind keyword fails the block.
    bool readBlockText(QStringList& pieces, QList<ShaderAnnotationToken>& textTokens, bool rejectArguments);
    template <typename Item> bool parseDefinitionBlock(ShaderAnnotationBlock<Item>& block);
    bool parseMetadata(ShaderMetadataBlock& block);
    bool readAnnotationJson(const QStringList& pieces, const ShaderAnnotationToken& anchor,
        const QList<ShaderAnnotationToken>& textTokens, QVariant& value);
    QList<ShaderAnnotationError> checkAutoParam(const ShaderParam& param) const;

    ShaderAnnotationToken takeFront();
    void addError(const ShaderSourcePosition& position, ShaderAnnotationErrorCode code);

    ShaderAnnotationTokens tokens_;
    ShaderAnnotations result_;
};

// The sampler parameters a materials block adds, one per material, positioned at the block's directive.
QList<ShaderParam> materialSamplerParams(
    const QList<ShaderMaterialDefinition>& materials, const ShaderAnnotationToken& directive);

} // namespace OGLHelpers
} // namespace Qvx
