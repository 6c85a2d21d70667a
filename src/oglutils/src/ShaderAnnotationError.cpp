/*
 * Turns the code stored in an annotation error into display text, taking annotation codes from a
 * fixed table here and JSON codes from Qt's own wording.
 */
#include "oglutils/src/ShaderAnnotationError.h"

namespace Qvx {
namespace OGLHelpers {

QString shaderAnnotationErrorMessage(ShaderAnnotationErrorCode code)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a code added without a text.
    switch (code) {
    case ShaderAnnotationErrorCode::IncorrectState:
        return QStringLiteral("Incorrect state definition");
    case ShaderAnnotationErrorCode::IncorrectStacks:
        return QStringLiteral("Incorrect stacks definition");
    case ShaderAnnotationErrorCode::NoMatchingUniform:
        return QStringLiteral("No matching uniform was found");
    case ShaderAnnotationErrorCode::NoMatchingMaterialOrStack:
        return QStringLiteral("No matching material nor stack was found");
    case ShaderAnnotationErrorCode::UnnamedAutoParam:
        return QStringLiteral("Auto param must be named");
    case ShaderAnnotationErrorCode::InvalidParamType:
        return QStringLiteral("Param type isn't valid");
    case ShaderAnnotationErrorCode::UnexpectedSpecialComment:
        return QStringLiteral("Special comment that is not a 'state', a 'param', or a 'stacks' definition");
    case ShaderAnnotationErrorCode::MultipleStacks:
        return QStringLiteral("Multiple stacks definitions");
    case ShaderAnnotationErrorCode::MultipleMaterials:
        return QStringLiteral("Multiple materials definitions");
    case ShaderAnnotationErrorCode::MultipleMetadata:
        return QStringLiteral("Multiple metadata definitions");
    }
    return QStringLiteral("Special comment parsing error");
}

QString ShaderAnnotationError::message() const
{
    // The variant holds one of two types: a null result here means an annotation code, which is
    // why the std::get below finds its type.
    if (const auto* jsonCode = std::get_if<QJsonParseError::ParseError>(&code)) {
        // Qt gives the text only through a QJsonParseError object, so one is filled with the
        // stored code; its offset plays no part.
        QJsonParseError reader;
        reader.error = *jsonCode;
        return QStringLiteral("JSON parsing error: %1").arg(reader.errorString());
    }
    return shaderAnnotationErrorMessage(std::get<ShaderAnnotationErrorCode>(code));
}

} // namespace OGLHelpers
} // namespace Qvx
