#pragma once

#include "oglutils/src/ShaderAnnotationToken.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Qvx {
namespace OGLHelpers {

// One parameter declared by a "//: param" annotation and the uniform that follows it.
struct ShaderParam
{
    enum Kind : int32_t
    {
        // The application supplies the value under a name.
        Auto = 0,
        // The user edits the value, described by a JSON value.
        Custom = 1,
    };

    Kind kind = Auto;
    QString name;
    QString type;
    // Custom: the JSON value as a variant. Auto: a QStringList of the words after "auto".
    QVariant value;
    ShaderAnnotationToken directiveToken;
    ShaderAnnotationToken kindToken;
    ShaderAnnotationToken nameToken;
    ShaderAnnotationToken typeToken;
    // The text pieces the value was read from, to map an offset in the joined text back to the source.
    QList<ShaderAnnotationToken> textTokens;
};

// One render-state pair declared by "//: state name value".
struct ShaderState
{
    QString name;
    QString value;
    ShaderAnnotationToken directiveToken;
    ShaderAnnotationToken nameToken;
    ShaderAnnotationToken valueToken;
};

} // namespace OGLHelpers
} // namespace Qvx
