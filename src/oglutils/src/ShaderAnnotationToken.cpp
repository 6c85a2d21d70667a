/*
 * Builds a token from either a keyword or a text and reads the variant back without throwing, so
 * both questions may be asked of either sort of token.
 */
#include "oglutils/src/ShaderAnnotationToken.h"

namespace Qvx {
namespace OGLHelpers {

ShaderAnnotationToken::ShaderAnnotationToken(
    ShaderAnnotationKeyword keyword, int32_t fileIndex, int32_t line, int32_t column)
    : value(keyword)
    , position(fileIndex, line, column)
{
}

ShaderAnnotationToken::ShaderAnnotationToken(const QString& text, int32_t fileIndex, int32_t line, int32_t column)
    : value(text)
    , position(fileIndex, line, column)
{
}

bool ShaderAnnotationToken::isKeyword(ShaderAnnotationKeyword keyword) const
{
    // get_if yields null for the other alternative, where std::get would throw.
    const auto* held = std::get_if<ShaderAnnotationKeyword>(&value);
    return held && *held == keyword;
}

QString ShaderAnnotationToken::text() const
{
    const auto* held = std::get_if<QString>(&value);
    return held ? *held : QString();
}

} // namespace OGLHelpers
} // namespace Qvx
