#pragma once

#include <QString>
#include <cstdint>
#include <variant>

namespace Qvx {
namespace OGLHelpers {

// Where something was found in a shader source. The file index follows the last "#line" directive.
struct ShaderSourcePosition
{
    int32_t fileIndex = -1;
    int32_t line = -1;
    int32_t column = -1;

    ShaderSourcePosition() = default;
    ShaderSourcePosition(int32_t fileIndex_, int32_t line_, int32_t column_)
        : fileIndex(fileIndex_)
        , line(line_)
        , column(column_)
    {
    }

    bool operator==(const ShaderSourcePosition& other) const
    {
        return fileIndex == other.fileIndex && line == other.line && column == other.column;
    }
    bool operator!=(const ShaderSourcePosition& other) const { return !(*this == other); }
};

// The words the annotation tokenizer recognises.
enum class ShaderAnnotationKeyword : int32_t
{
    SpecialComment = 0,
    Param = 1,
    State = 2,
    Stacks = 3,
    Materials = 4,
    Metadata = 5,
    Uniform = 6,
    Auto = 7,
    Custom = 8,
    Invalid = 9,
};

// One unit of the annotation token stream: a keyword or a piece of text, with where it starts.
struct ShaderAnnotationToken
{
    std::variant<ShaderAnnotationKeyword, QString> value { ShaderAnnotationKeyword::SpecialComment };
    ShaderSourcePosition position;

    ShaderAnnotationToken() = default;
    ShaderAnnotationToken(ShaderAnnotationKeyword keyword, int32_t fileIndex, int32_t line, int32_t column);
    ShaderAnnotationToken(const QString& text, int32_t fileIndex, int32_t line, int32_t column);

    bool isKeyword(ShaderAnnotationKeyword keyword) const;
    bool isText() const { return value.index() == 1; }
    // The text of a text token; empty for a keyword.
    QString text() const;
};

} // namespace OGLHelpers
} // namespace Qvx
