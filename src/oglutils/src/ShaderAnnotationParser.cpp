/*
 * Turns the "//:" comments of a shader source, and the uniform lines they describe, into
 * parameters, states, stacks, materials and metadata with a list of errors. The tokenizer first
 * flattens the source into one queue of keywords and texts with their positions. The parser then
 * consumes that queue from the front: nextDirective finds a directive, and the reader for it takes
 * what belongs to it and leaves the next directive in place. Problems are collected in result_
 * while parsing goes on. Dotted auto parameters are checked last, once the stacks and materials
 * are known.
 */
#include "oglutils/src/ShaderAnnotationParser.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <QVector4D>
#include <algorithm>
#include <limits>

namespace Qvx {
namespace OGLHelpers {

namespace {

using Keyword = ShaderAnnotationKeyword;

// Numbers of "#line" directives come from user text: keep them inside the range of a position.
int32_t clampToInt32(qint64 value)
{
    // Half of the 32-bit range leaves room for adding to a clamped number without overflow.
    return int32_t(
        std::clamp<qint64>(value, std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::max() / 2));
}

// These keywords also end the text of the directive before them. SpecialComment and Uniform are
// left out: the first only marks a line, and the readers test for the second themselves.
bool isDirectiveKeyword(const ShaderAnnotationToken& token)
{
    return token.isKeyword(Keyword::Param) || token.isKeyword(Keyword::State) || token.isKeyword(Keyword::Stacks)
        || token.isKeyword(Keyword::Materials) || token.isKeyword(Keyword::Metadata);
}

bool isArgumentKeyword(const ShaderAnnotationToken& token)
{
    return token.isKeyword(Keyword::Auto) || token.isKeyword(Keyword::Custom) || token.isKeyword(Keyword::Invalid);
}

// Appends the tokens of one line; every token carries the line's file index and line number.
class LineTokenizer
{
public:
    LineTokenizer(ShaderAnnotationTokens& tokens, int32_t fileIndex, int32_t line)
        : tokens_(tokens)
        , fileIndex_(fileIndex)
        , line_(line)
    {
    }

    void keyword(Keyword keyword, int column) { tokens_.emplace_back(keyword, fileIndex_, line_, column); }
    void text(const QString& text, int column) { tokens_.emplace_back(text, fileIndex_, line_, column); }

    // Columns add up through the nested matches. In "//: param auto X" the comment text starts at
    // column 4, the arguments 6 further at 10, and X 5 further at 15.
    void paramKind(const QString& arguments, int column)
    {
        static const QRegularExpression pattern(QStringLiteral("^([a-z]+)\\s*(.*)$"));
        const QRegularExpressionMatch match = pattern.match(arguments);
        if (!match.hasMatch()) {
            keyword(Keyword::Invalid, column);
            return;
        }
        const QString kind = match.captured(1);
        if (kind == QLatin1String("auto"))
            keyword(Keyword::Auto, column);
        else if (kind == QLatin1String("custom"))
            keyword(Keyword::Custom, column);
        else
            keyword(Keyword::Invalid, column);
        // Text after an unknown kind is still emitted. The parser stops at the Invalid token
        // before it, and nextDirective later drops the text without a second error.
        if (!match.captured(2).isEmpty())
            text(match.captured(2), column + match.capturedStart(2));
    }

    void stateArguments(const QString& arguments, int column)
    {
        // Needs two words of letters and underscores; what follows the second is ignored, so
        // "cull_face on extra" gives "cull_face" and "on".
        static const QRegularExpression pattern(QStringLiteral("^([a-zA-Z_]+)\\s+([a-zA-Z_]+).*$"));
        const QRegularExpressionMatch match = pattern.match(arguments);
        if (!match.hasMatch() || match.captured(1).isEmpty() || match.captured(2).isEmpty()) {
            keyword(Keyword::Invalid, column);
            return;
        }
        text(match.captured(1), column + match.capturedStart(1));
        text(match.captured(2), column + match.capturedStart(2));
    }

    void directive(const QString& comment, int column)
    {
        // The word must be followed by white space or the end of the comment, so "parameter" is
        // plain text and not a param directive.
        static const QRegularExpression pattern(
            QStringLiteral("^(param|state|stacks|materials|metadata)(\\s+(.*)$|$)"));
        const QRegularExpressionMatch match = pattern.match(comment);
        if (!match.hasMatch()) {
            // Plain text may continue the JSON of an earlier directive. Whether it belongs to one
            // is decided by the parser, not here.
            text(comment, column);
            return;
        }
        const QString word = match.captured(1);
        const QString arguments = match.captured(3);
        // Without arguments capturedStart(3) may be -1, so this column is meaningful only where
        // arguments is not empty.
        const int argumentsColumn = column + match.capturedStart(3);
        const int afterWord = column + int(word.size());
        if (word == QLatin1String("param")) {
            keyword(Keyword::Param, column);
            if (!arguments.isEmpty())
                paramKind(arguments, argumentsColumn);
            else
                keyword(Keyword::Invalid, afterWord);
        } else if (word == QLatin1String("state")) {
            keyword(Keyword::State, column);
            if (!arguments.isEmpty())
                stateArguments(arguments, argumentsColumn);
            else
                keyword(Keyword::Invalid, afterWord);
        } else {
            // These three take no kind keyword. Their JSON may start on this line or on a later
            // comment line, so missing arguments are not marked Invalid.
            keyword(word == QLatin1String("stacks")      ? Keyword::Stacks
                    : word == QLatin1String("materials") ? Keyword::Materials
                                                         : Keyword::Metadata,
                column);
            if (!arguments.isEmpty())
                text(arguments, argumentsColumn);
        }
    }

private:
    ShaderAnnotationTokens& tokens_;
    int32_t fileIndex_;
    int32_t line_;
};

} // namespace

ShaderAnnotationTokens tokenizeShaderAnnotations(const QString& source)
{
    // The alternatives are a "//:" comment, a uniform declaration and a "#line" with two numbers.
    // The leftmost match wins, so a "//:" behind a uniform declaration on the same line is
    // swallowed by that declaration.
    static const QRegularExpression linePattern(
        QStringLiteral("(?:(\\/\\/:)\\s*(.*)$)|(?:^\\s*(uniform)\\s+([a-zA-Z0-9_]+)\\s+([a-zA-Z0-9_]+).*$)|"
                       "(?:#line (\\d*) (\\d*))"));
    ShaderAnnotationTokens tokens;
    int32_t line = 1;
    int32_t fileIndex = 0;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (QString text : lines) {
        // Files saved with Windows line ends would otherwise end their last automatic word with a CR.
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        const QRegularExpressionMatch match = linePattern.match(text);
        LineTokenizer out(tokens, fileIndex, line);
        // A group that took no part in the match starts at -1. Testing the start, not the text,
        // also catches a bare "//:", which yields a marker and an empty text token.
        if (match.capturedStart(1) >= 0) {
            out.keyword(Keyword::SpecialComment, match.capturedStart(1));
            out.directive(match.captured(2), match.capturedStart(2));
        } else if (match.capturedStart(3) >= 0) {
            out.keyword(Keyword::Uniform, match.capturedStart(3));
            out.text(match.captured(4), match.capturedStart(4));
            out.text(match.captured(5), match.capturedStart(5));
        } else if (!match.captured(6).isEmpty()) {
            line = clampToInt32(match.captured(6).toLongLong() - 1);
            fileIndex = clampToInt32(match.captured(7).toLongLong());
        }
        line = clampToInt32(qint64(line) + 1);
    }
    return tokens;
}

// Gives each material a custom sampler2D parameter named after its id, as if the shader had
// declared one. Being Custom, these parameters pass checkAutoParam unexamined.
QList<ShaderParam> materialSamplerParams(
    const QList<ShaderMaterialDefinition>& materials, const ShaderAnnotationToken& directive)
{
    // The generated parameters have no text of their own in the source, so all their tokens are
    // this empty one at the materials directive.
    const ShaderAnnotationToken anchor(
        QString(), directive.position.fileIndex, directive.position.line, directive.position.column);
    QList<ShaderParam> params;
    for (const ShaderMaterialDefinition& material : materials) {
        ShaderParam param;
        param.kind = ShaderParam::Custom;
        param.name = material.id;
        param.type = QStringLiteral("sampler2D");
        QVariantMap value;
        value.insert(QStringLiteral("default"), material.defaultValue);
        const auto& c = material.defaultColor;
        value.insert(QStringLiteral("default_color"), QVector4D(c[0], c[1], c[2], c[3]));
        value.insert(QStringLiteral("label"), material.label);
        value.insert(QStringLiteral("usage"), QStringLiteral("MATERIAL"));
        const QVariantMap source = material.source.toMap();
        // The remaining keys of the definition are passed on, but the four set above win: a source
        // with "label" and "min" adds only "min".
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            if (!value.contains(it.key()))
                value.insert(it.key(), it.value());
        }
        param.value = value;
        param.directiveToken = param.kindToken = param.nameToken = param.typeToken = anchor;
        param.textTokens = { anchor };
        params.append(param);
    }
    return params;
}

ShaderAnnotations parseShaderAnnotations(const QString& source)
{
    return ShaderAnnotationParser(tokenizeShaderAnnotations(source)).run();
}

ShaderAnnotationParser::ShaderAnnotationParser(ShaderAnnotationTokens tokens)
    : tokens_(std::move(tokens))
{
}

// An empty queue yields a default token, so callers may take a token without testing first.
ShaderAnnotationToken ShaderAnnotationParser::takeFront()
{
    if (tokens_.empty())
        return ShaderAnnotationToken();
    ShaderAnnotationToken token = std::move(tokens_.front());
    tokens_.pop_front();
    return token;
}

void ShaderAnnotationParser::addError(const ShaderSourcePosition& position, ShaderAnnotationErrorCode code)
{
    result_.errors_.append(ShaderAnnotationError(position, code));
}

// Can be used once per parser: the tokens are consumed and the result is moved out at the end.
ShaderAnnotations ShaderAnnotationParser::run()
{
    while (!tokens_.empty()) {
        ShaderAnnotationToken current;
        nextDirective(current);
        if (current.isKeyword(Keyword::Param)) {
            ShaderParam param;
            param.directiveToken = current;
            if (tokens_.empty())
                break;
            // On failure the error is already recorded. If another directive cut the parameter
            // short, it is still at the front of the queue and the next round reads it.
            if (!parseParamBody(param))
                continue;
            // The tokenizer puts two texts after each Uniform, so an empty queue here means that
            // the tokens ended before a uniform was found.
            if (tokens_.empty()) {
                addError(param.directiveToken.position, ShaderAnnotationErrorCode::NoMatchingUniform);
                break;
            }
            parseUniformDeclaration(param);
            result_.params_.append(param);
        } else if (current.isKeyword(Keyword::State)) {
            ShaderState state;
            state.directiveToken = current;
            if (tokens_.empty())
                break;
            if (parseState(state))
                result_.states_.append(state);
        } else if (current.isKeyword(Keyword::Stacks)) {
            // Only a block that was read successfully sets the flag. After one with broken JSON, a
            // later stacks directive is still accepted; materials and metadata work the same way.
            if (result_.hasStacks_) {
                addError(current.position, ShaderAnnotationErrorCode::MultipleStacks);
                continue;
            }
            // A block with nothing after it is still read, so that its missing JSON is reported.
            result_.stacks_.directiveToken = current;
            result_.hasStacks_ = parseDefinitionBlock(result_.stacks_);
        } else if (current.isKeyword(Keyword::Materials)) {
            if (result_.hasMaterials_) {
                addError(current.position, ShaderAnnotationErrorCode::MultipleMaterials);
                continue;
            }
            result_.materials_.directiveToken = current;
            result_.hasMaterials_ = parseDefinitionBlock(result_.materials_);
            // A failed block has no items, so it adds no parameters.
            result_.params_.append(materialSamplerParams(result_.materials_.items, current));
        } else if (current.isKeyword(Keyword::Metadata)) {
            if (result_.hasMetadata_) {
                addError(current.position, ShaderAnnotationErrorCode::MultipleMetadata);
                continue;
            }
            result_.metadata_.directiveToken = current;
            result_.hasMetadata_ = parseMetadata(result_.metadata_);
        }
    }

    // Runs after the whole queue is read because a parameter may name a material or stack declared
    // further down. Removal shifts the next parameter into place i, so i advances only when one is
    // kept. These errors therefore follow the parsing errors whatever their line.
    for (int i = 0; i < result_.params_.size();) {
        const QList<ShaderAnnotationError> errors = checkAutoParam(result_.params_[i]);
        if (errors.isEmpty()) {
            ++i;
            continue;
        }
        result_.errors_.append(errors);
        result_.params_.removeAt(i);
    }
    return std::move(result_);
}

// Skips to the next directive and takes it off the queue. When the tokens run out, current keeps
// the value it came with.
void ShaderAnnotationParser::nextDirective(ShaderAnnotationToken& current)
{
    bool afterMarker = false;
    while (!tokens_.empty()) {
        ShaderAnnotationToken token = takeFront();
        if (token.isKeyword(Keyword::SpecialComment)) {
            afterMarker = true;
        } else if (isDirectiveKeyword(token)) {
            current = token;
            return;
        } else if (afterMarker) {
            // Uniform lines without a parameter and the rest of a rejected directive's own line are
            // dropped silently; only a comment line that declares nothing is reported.
            addError(token.position, ShaderAnnotationErrorCode::UnexpectedSpecialComment);
            afterMarker = false;
        }
    }
}

// Gathers the kind and the text pieces, across several comment lines if need be, until the uniform
// that the parameter describes. The Uniform keyword is consumed, so the type and name are next in
// the queue.
bool ShaderAnnotationParser::parseParamBody(ShaderParam& param)
{
    QStringList pieces;
    while (!tokens_.empty()) {
        // This refers into the queue and is invalid after pop_front, so each branch uses the token
        // before removing it.
        const ShaderAnnotationToken& token = tokens_.front();
        if (token.isKeyword(Keyword::Uniform)) {
            tokens_.pop_front();
            break;
        }
        if (token.isKeyword(Keyword::Auto) || token.isKeyword(Keyword::Custom)) {
            param.kind = token.isKeyword(Keyword::Auto) ? ShaderParam::Auto : ShaderParam::Custom;
            param.kindToken = token;
        } else if (isDirectiveKeyword(token)) {
            // The directive is left in the queue for run(). The marker before it has already been
            // dropped, but nextDirective accepts a directive without one.
            addError(param.directiveToken.position, ShaderAnnotationErrorCode::NoMatchingUniform);
            param.textTokens.clear();
            return false;
        } else if (token.isKeyword(Keyword::Invalid)) {
            addError(token.position, ShaderAnnotationErrorCode::InvalidParamType);
            param.textTokens.clear();
            tokens_.pop_front();
            return false;
        } else if (token.isText() && !token.text().isEmpty()) {
            pieces.append(token.text());
            param.textTokens.append(token);
        }
        tokens_.pop_front();
    }
    return parseParamValue(pieces, param);
}

// A custom parameter takes all pieces as one JSON text. An auto parameter takes only the first
// piece, split at spaces: "wood.color  extra" becomes the words "wood.color" and "extra".
bool ShaderAnnotationParser::parseParamValue(const QStringList& pieces, ShaderParam& param)
{
    if (param.kind == ShaderParam::Custom) {
        QVariant value;
        if (!readAnnotationJson(pieces, param.directiveToken, param.textTokens, value))
            return false;
        param.value = value;
        return true;
    }
    const QStringList words
        = pieces.isEmpty() ? QStringList() : pieces.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        param.value = words;
        return true;
    }
    ShaderSourcePosition position = param.kindToken.position;
    position.column += 4; // just after "auto"
    addError(position, ShaderAnnotationErrorCode::UnnamedAutoParam);
    return false;
}

// Relies on the order the tokenizer writes after Uniform: type first, then name.
void ShaderAnnotationParser::parseUniformDeclaration(ShaderParam& param)
{
    param.typeToken = takeFront();
    param.type = param.typeToken.text().trimmed();
    param.nameToken = takeFront();
    param.name = param.nameToken.text().trimmed();
}

bool ShaderAnnotationParser::parseState(ShaderState& state)
{
    const ShaderAnnotationToken name = takeFront();
    // Bad or absent arguments arrive as a single Invalid keyword, which is consumed here and gives
    // the error its position.
    if (!name.isText()) {
        addError(name.position, ShaderAnnotationErrorCode::IncorrectState);
        return false;
    }
    const ShaderAnnotationToken value = takeFront();
    // Name and value are compared in lower case from here on, while the tokens keep the spelling
    // of the source.
    state.name = name.text().trimmed().toLower();
    state.nameToken = name;
    state.value = value.text().trimmed().toLower();
    state.valueToken = value;
    return true;
}

// Collects the texts up to the next directive or uniform, which stays in the queue. Pieces and
// textTokens grow together, so equal indexes belong to the same comment; readAnnotationJson
// depends on that to place errors.
bool ShaderAnnotationParser::readBlockText(
    QStringList& pieces, QList<ShaderAnnotationToken>& textTokens, bool rejectArguments)
{
    textTokens.clear();
    while (!tokens_.empty()) {
        const ShaderAnnotationToken& token = tokens_.front();
        if (isDirectiveKeyword(token) || token.isKeyword(Keyword::Uniform))
            break;
        if (rejectArguments && isArgumentKeyword(token)) {
            addError(token.position, ShaderAnnotationErrorCode::IncorrectStacks);
            pieces.clear();
            textTokens.clear();
            tokens_.pop_front();
            return false;
        }
        if (token.isText() && !token.text().isEmpty()) {
            pieces.append(token.text());
            textTokens.append(token);
        }
        tokens_.pop_front();
    }
    return true;
}

template <typename Item> bool ShaderAnnotationParser::parseDefinitionBlock(ShaderAnnotationBlock<Item>& block)
{
    QStringList pieces;
    QVariant value;
    if (!readBlockText(pieces, block.textTokens, true)
        || !readAnnotationJson(pieces, block.directiveToken, block.textTokens, value))
        return false;
    // JSON that is not an array converts to an empty list: the block then counts as declared but
    // has no items. Elements that their type finds invalid are left out without an error.
    const QVariantList elements = value.toList();
    for (const QVariant& element : elements) {
        Item item(element);
        if (item.valid)
            block.items.append(item);
    }
    return true;
}

bool ShaderAnnotationParser::parseMetadata(ShaderMetadataBlock& block)
{
    QStringList pieces;
    QVariant value;
    // The result can be ignored, since without rejectArguments this call returns true in every
    // case.
    readBlockText(pieces, block.textTokens, false);
    if (!readAnnotationJson(pieces, block.directiveToken, block.textTokens, value))
        return false;
    block.values = value.toMap();
    return true;
}

// Joins the pieces with line feeds and parses them as one document. On failure the reader's offset
// is mapped back to the piece it falls in, so that the error points into the right source line.
bool ShaderAnnotationParser::readAnnotationJson(const QStringList& pieces, const ShaderAnnotationToken& anchor,
    const QList<ShaderAnnotationToken>& textTokens, QVariant& value)
{
    const QByteArray utf8 = pieces.join(QLatin1Char('\n')).toUtf8();
    QJsonParseError status;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &status);
    if (status.error == QJsonParseError::NoError) {
        value = document.toVariant();
        return true;
    }

    // Without any text the directive itself is the place to point at.
    ShaderSourcePosition position = anchor.position;
    const int count = std::min(int(pieces.size()), int(textTokens.size()));
    if (count > 0) {
        // The reader counts UTF-8 bytes; the pieces are measured in characters.
        const int bytes = std::clamp(int(status.offset), 0, int(utf8.size()));
        int offset = int(QString::fromUtf8(utf8.constData(), bytes).size());
        int i = 0;
        // The extra 1 is the joining line feed. With a first piece of 9 characters, offset 12
        // becomes 12 - 10 = 2 in the second piece, while offset 9 stays at the end of the first.
        // The last piece takes whatever is left, and the clamp below keeps it inside.
        while (i < count - 1 && offset > pieces[i].size()) {
            offset -= int(pieces[i].size()) + 1;
            ++i;
        }
        offset = std::clamp(offset, 0, int(pieces[i].size()));
        // Each piece keeps its own line: ordinary code lines may sit between the comment lines.
        position = textTokens[i].position;
        position.column += offset;
    }
    result_.errors_.append(ShaderAnnotationError(position, status.error));
    return false;
}

// Checks the owner in a dotted name: "wood.color" needs a material or stack whose source has the
// id "wood". A name without a dot passes. Definitions dropped as invalid are not in the lists, so
// they do not count as owners.
QList<ShaderAnnotationError> ShaderAnnotationParser::checkAutoParam(const ShaderParam& param) const
{
    if (param.kind != ShaderParam::Auto || !param.value.canConvert<QStringList>())
        return {};
    const QStringList words = param.value.toStringList();
    if (words.isEmpty())
        return {};
    const QStringList parts = words.first().split(QLatin1Char('.'));
    if (parts.size() < 2)
        return {};
    const QString& owner = parts.first();
    const auto declares = [&owner](const auto& items) {
        return std::any_of(items.begin(), items.end(),
            [&owner](const auto& item) { return item.source.toMap().value(QStringLiteral("id")).toString() == owner; });
    };
    if (declares(result_.materials_.items) || declares(result_.stacks_.items))
        return {};
    return { ShaderAnnotationError(
        param.directiveToken.position, ShaderAnnotationErrorCode::NoMatchingMaterialOrStack) };
}

} // namespace OGLHelpers
} // namespace Qvx
