#pragma once

#include "oglutils/src/ShaderAnnotationToken.h"

#include <QJsonParseError>
#include <QString>
#include <variant>

namespace Qvx {
namespace OGLHelpers {

enum class ShaderAnnotationErrorCode : int32_t
{
    IncorrectState = 0,
    IncorrectStacks = 1,
    NoMatchingUniform = 2,
    NoMatchingMaterialOrStack = 3,
    UnnamedAutoParam = 4,
    InvalidParamType = 5,
    UnexpectedSpecialComment = 6,
    MultipleStacks = 7,
    MultipleMaterials = 8,
    MultipleMetadata = 9,
};

// One problem found in the annotations: an annotation code, or the code of the JSON reader.
struct ShaderAnnotationError
{
    ShaderSourcePosition position;
    std::variant<ShaderAnnotationErrorCode, QJsonParseError::ParseError> code {
        ShaderAnnotationErrorCode::IncorrectState
    };

    ShaderAnnotationError() = default;
    ShaderAnnotationError(const ShaderSourcePosition& position_, ShaderAnnotationErrorCode code_)
        : position(position_)
        , code(code_)
    {
    }
    ShaderAnnotationError(const ShaderSourcePosition& position_, QJsonParseError::ParseError code_)
        : position(position_)
        , code(code_)
    {
    }

    // The text shown to the user for this error.
    QString message() const;
};

// The text shown for an annotation code; codes outside the enumeration give a generic text.
QString shaderAnnotationErrorMessage(ShaderAnnotationErrorCode code);

} // namespace OGLHelpers
} // namespace Qvx
