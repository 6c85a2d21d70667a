/*
 * Decides whether a package input is shown by turning its visibility expression into postfix order
 * and running that on a value stack. isVisible drives both stages: toPostfix pulls tokens from
 * nextToken, which asks the functor about the input names it meets, and evaluate fetches the
 * referenced inputs' current values through readReference. A failure in either stage is reported
 * through ExpressionError and ends in true, so an unreadable expression shows its input. The
 * operator codes index both the precedence and the text table, so the enum and these tables must
 * change together.
 */
#include "tavrelair/src/VisibleIf.h"

#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceNumericalBase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace TavrelAir::VisibleIf {

// Or binds loosest, and the three prefix operators share level 6, above Multiply and Divide. The
// two bracket entries are not consulted, since toPostfix deals with brackets before it compares
// levels. The extern declaration in the header gives this const array external linkage.
const int precedence[17] = { 0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7 };

namespace {

constexpr int kLongestName = 127;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

const char* skipBlanks(const char* p)
{
    while (isBlank(*p))
        ++p;
    return p;
}

// A decimal number (fraction and exponent optional, inf and nan too), read the same under every locale. A
// magnitude beyond float is infinite, one below it zero, as the C library reads them.
const char* scanNumber(const char* p, float* value)
{
    const char* end = p + std::strlen(p);
    // from_chars skips no white space, so the caller must have done so. It leaves the value
    // untouched when the number is out of range, which is why that case is filled in by hand
    // below.
    const std::from_chars_result read = std::from_chars(p, end, *value, std::chars_format::general);
    if (read.ec == std::errc::invalid_argument || read.ptr == p)
        return nullptr;
    if (read.ec == std::errc::result_out_of_range) {
        // The sign of the exponent tells overflow from underflow: "1e50" becomes infinity, "1e-50"
        // becomes zero.
        const char* exponent = std::find_if(p, read.ptr, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny = exponent != read.ptr && exponent + 1 != read.ptr && exponent[1] == '-';
        *value = tiny ? 0.f : std::numeric_limits<float>::infinity();
    }
    return read.ptr;
}

// Up to 127 name characters at p; null when there is none.
const char* scanName(const char* p, string* name)
{
    const char* q = p;
    // In the dotted form, what follows the 127th character is left for the next token; in the
    // bracketed form the closing quote is then not found and scanReference fails.
    while (q - p < kLongestName && isNameCharacter(*q))
        ++q;
    if (q == p)
        return nullptr;
    name->assign(p, q);
    return q;
}

// "input.name" or "input[\"name\"]" at p, leading blanks skipped; null when neither is there.
const char* scanReference(const char* p, string* name)
{
    p = skipBlanks(p);
    if (std::strncmp(p, "input", 5) != 0)
        return nullptr;
    p += 5;
    if (*p == '.')
        return scanName(p + 1, name);
    // The tests run left to right and stop at the first mismatch, so nothing is read beyond the
    // terminating zero.
    if (p[0] != '[' || p[1] != '"')
        return nullptr;
    const char* q = scanName(p + 2, name);
    if (!q || q[0] != '"' || q[1] != ']')
        return nullptr;
    return q + 2;
}

int twoCharacterOperator(const char* p)
{
    static const char* const texts[] = { "||", "&&", "==", "!=", ">=", "<=" };
    static const int codes[] = { Or, And, Equal, NotEqual, GreaterOrEqual, LessOrEqual };
    for (int i = 0; i < 6; ++i) {
        if (p[0] == texts[i][0] && p[1] == texts[i][1])
            return codes[i];
    }
    return -1;
}

// Plus and minus are absent because nextToken takes them before it gets here. Round and square
// brackets give the same codes, so the two shapes are interchangeable.
int oneCharacterOperator(char c)
{
    switch (c) {
    case '>':
        return Greater;
    case '<':
        return Less;
    case '*':
        return Multiply;
    case '/':
        return Divide;
    case '!':
        return Not;
    case '(':
    case '[':
        return OpenBracket;
    case ')':
    case ']':
        return CloseBracket;
    default:
        return -1;
    }
}

// The logical operators and the final result use this reading: a number is true unless it is zero,
// and NaN is true.
bool truth(const Token& value)
{
    switch (value.kind) {
    case Token::BooleanConstant:
        return value.flag();
    case Token::NumberConstant:
        return value.number() != 0.f || std::isnan(value.number());
    default:
        return true;
    }
}

// Arithmetic and comparisons use this reading, so booleans mix with numbers: "true == 1" holds,
// while "true == 2" compares 1 with 2 and does not.
float numberOf(const Token& value)
{
    switch (value.kind) {
    case Token::BooleanConstant:
        return value.flag() ? 1.f : 0.f;
    case Token::NumberConstant:
        return value.number();
    default:
        return 1.f;
    }
}

// The value an input reference reads now.
Token readReference(const Token& reference)
{
    const InputInstanceBase* input = reference.input();
    const int component = reference.code - Token::firstComponentCode;
    // Input that is null, lacks a description or is not numerical reads as 0, so a bare reference
    // to an image counts as false. These tests must precede the static_cast below, which is valid
    // for numerical instances only.
    if (!input || !input->desc || !input->desc->isNumerical() || component < 0 || component > 3)
        return Token::floating(0.f, reference.code);
    const int type = input->desc->type;
    if (component >= componentCount(type))
        return Token::floating(0.f, reference.code);
    const void* raw = static_cast<const InputInstanceNumericalBase*>(input)->getRawData();
    // The raw storage is an array of float for these four codes and of int for the other numerical
    // ones; the component is its index.
    if (type >= Float && type <= Float4)
        return Token::floating(static_cast<const float*>(raw)[component], reference.code);
    const int value = static_cast<const int*>(raw)[component];
    // A toggle reads as a boolean, so a stored 5 compares equal to 1. Other integers become
    // floats, which hold whole numbers exactly only up to 2^24.
    if (type == Integer && input->desc->guiWidget == WidgetToggleButton)
        return Token::boolean(value != 0);
    return Token::floating(static_cast<float>(value), reference.code);
}

// Both operands are already values, so Or and And do not short-circuit. The default branch is
// Divide, because evaluate passes only codes below Negate; a zero divisor gives infinity or NaN,
// which truth then counts as true.
Token apply(int code, const Token& left, const Token& right)
{
    const float a = numberOf(left);
    const float b = numberOf(right);
    switch (code) {
    case Or:
        return Token::boolean(truth(left) || truth(right));
    case And:
        return Token::boolean(truth(left) && truth(right));
    case Equal:
        return Token::boolean(a == b);
    case NotEqual:
        return Token::boolean(a != b);
    case Greater:
        return Token::boolean(a > b);
    case GreaterOrEqual:
        return Token::boolean(a >= b);
    case Less:
        return Token::boolean(a < b);
    case LessOrEqual:
        return Token::boolean(a <= b);
    case Add:
        return Token::floating(a + b);
    case Subtract:
        return Token::floating(a - b);
    case Multiply:
        return Token::floating(a * b);
    default:
        return Token::floating(a / b);
    }
}

// The reason must not be empty, since isSet tests exactly that. A null error is allowed and drops
// the report.
void report(ExpressionError* error, std::string reason, int position, bool atToken = false)
{
    if (error) {
        error->reason = std::move(reason);
        error->position = position;
        error->atToken = atToken;
    }
}

const char* operatorText(int code)
{
    static const char* const texts[]
        = { "||", "&&", "==", "!=", ">", ">=", "<", "<=", "+", "-", "*", "/", "-", "+", "!", "(", ")" };
    return code >= 0 && code < 17 ? texts[code] : "?";
}

} // namespace

std::string ExpressionError::describe() const
{
    return reason + (atToken ? " at token " : " at character ") + std::to_string(position);
}

// The order of attempts matters. Signs come before numbers because from_chars would take "-3"
// whole, leaving "5-3" as two operands with no operator. Two-character operators come before
// single ones, or ">=" would be split after ">". The consumed count includes the leading blanks,
// so the caller can simply add it to its offset.
bool nextToken(const char* text, Token* out, int* consumed, bool* error, const VisibleIfFunctor& source)
{
    *error = false;
    const char* start = skipBlanks(text);
    const auto take = [&](const Token& token, const char* end) {
        *out = token;
        *consumed = static_cast<int>(end - text);
        return true;
    };
    // A sign is its own token, never part of a number.
    if (*start == '+')
        return take(Token::op(Add), start + 1);
    if (*start == '-')
        return take(Token::op(Subtract), start + 1);
    float number = 0.f;
    if (const char* end = scanNumber(start, &number))
        return take(Token::floating(number), end);
    if (const int code = twoCharacterOperator(start); code >= 0)
        return take(Token::op(code), start + 2);
    if (const int code = oneCharacterOperator(*start); code >= 0)
        return take(Token::op(code), start + 1);
    string name;
    if (const char* end = scanReference(start, &name)) {
        // An input the source does not know never hides anything.
        if (!source.exists(name))
            return take(Token::boolean(true), end);
        int component = 0;
        // The test for zero is needed because strchr also finds the terminator of its string, so a
        // reference ending in "." would otherwise seem to name a component.
        if (end[0] == '.' && end[1] != 0 && std::strchr("xyzw", end[1])) {
            component = static_cast<int>(std::strchr("xyzw", end[1]) - "xyzw");
            end += 2;
        }
        bool missing = false;
        const Token token = source.resolve(name, component, missing);
        // Consumed then covers only the blanks, which lets toPostfix find the start of the
        // reference again for its message.
        if (missing) {
            *consumed = static_cast<int>(start - text);
            *error = true;
            return false;
        }
        return take(token, end);
    }
    if (std::strncmp(start, "true", 4) == 0)
        return take(Token::boolean(true), start + 4);
    if (std::strncmp(start, "false", 5) == 0)
        return take(Token::boolean(false), start + 5);
    *consumed = static_cast<int>(start - text);
    *error = *start != 0;
    return false;
}

// Operands go straight to the output while operators wait on a stack until one that binds no
// tighter arrives. For "1 + 2 * 3 > 6", "*" is stacked above "+", then ">" releases both, giving 1
// 2 3 * + 6 >, which evaluates as 7 > 6.
std::deque<Token> toPostfix(const char* expression, const VisibleIfFunctor& source, ExpressionError* error)
{
    std::deque<Token> output;
    if (!expression)
        return output;
    std::vector<Token> stack;
    // Character offsets of the open brackets now on the stack, pushed and popped together with
    // them.
    std::vector<int> openedAt;
    // Starting as if after an opening bracket makes a sign at the very beginning a prefix
    // operator.
    Token previous = Token::op(OpenBracket);
    int offset = 0;
    for (;;) {
        Token token;
        int consumed = 0;
        bool unreadable = false;
        if (!nextToken(expression + offset, &token, &consumed, &unreadable, source)) {
            if (unreadable) {
                string name;
                // nextToken fails alike for a missing component and for text it cannot read. If a
                // reference can still be scanned at that place, the component was the trouble.
                const bool reference = scanReference(expression + offset + consumed, &name) != nullptr;
                report(error,
                    reference ? "no such component of input '" + std::string(name.c_str()) + "'" : "unreadable text",
                    offset + consumed);
                return {};
            }
            break;
        }
        // Must be computed before the offset moves on; it skips the blanks so that bracket errors
        // point at the bracket itself.
        const int at = offset + static_cast<int>(skipBlanks(expression + offset) - (expression + offset));
        offset += consumed;
        if (token.kind != Token::Operator) {
            output.push_back(token);
            previous = token;
            continue;
        }
        // A sign is a prefix after any operator except a closing bracket, the one code above
        // OpenBracket. So "2 * -3" gives 2 3 Negate Multiply, while the minus in "(2) - 3" stays
        // binary.
        if ((token.code == Subtract || token.code == Add) && previous.kind == Token::Operator
            && previous.code <= OpenBracket)
            token.code = token.code == Subtract ? Negate : UnaryPlus;
        previous = token;
        if (token.code == OpenBracket) {
            stack.push_back(token);
            openedAt.push_back(at);
            continue;
        }
        if (token.code == CloseBracket) {
            while (!stack.empty() && stack.back().code != OpenBracket) {
                output.push_back(stack.back());
                stack.pop_back();
            }
            if (stack.empty()) {
                report(error, "unmatched closing bracket", at);
                return {};
            }
            stack.pop_back();
            openedAt.pop_back();
            continue;
        }
        // Popping on equal levels groups from the left: "8 - 3 - 2" becomes 8 3 - 2 -, which is 3
        // and not 7.
        while (!stack.empty() && stack.back().code != OpenBracket
            && precedence[stack.back().code] >= precedence[token.code]) {
            output.push_back(stack.back());
            stack.pop_back();
        }
        stack.push_back(token);
    }
    // A bracket left open has no meaning to evaluate: the expression cannot be read.
    if (!openedAt.empty()) {
        report(error, "unmatched opening bracket", openedAt.back());
        return {};
    }
    while (!stack.empty()) {
        output.push_back(stack.back());
        stack.pop_back();
    }
    return output;
}

// The sequence is taken by value because it is consumed from the front. Index counts the tokens
// passed and serves as the position in error reports.
bool evaluate(std::deque<Token> postfix, ExpressionError* error)
{
    std::vector<Token> values;
    values.reserve(postfix.size());
    int index = 0;
    for (; !postfix.empty(); postfix.pop_front(), ++index) {
        const Token& token = postfix.front();
        if (token.kind == Token::InputReference) {
            values.push_back(readReference(token));
            continue;
        }
        if (token.kind != Token::Operator) {
            values.push_back(token);
            continue;
        }
        const int code = token.code;
        // toPostfix puts no brackets in its output, but a caller may hand in a sequence built
        // elsewhere.
        if (code >= OpenBracket || code < 0) {
            report(error, "operator '" + std::string(operatorText(code)) + "' cannot be evaluated", index, true);
            return true;
        }
        const bool binary = code < Negate;
        if (values.size() < (binary ? 2u : 1u)) {
            report(error, std::string("operator '") + operatorText(code) + "' lacks an operand", index, true);
            return true;
        }
        // The right operand was pushed last and so comes off first; swapping the two would reverse
        // subtraction, division and the ordered comparisons.
        const Token right = values.back();
        values.pop_back();
        if (binary) {
            const Token left = values.back();
            values.back() = apply(code, left, right);
        } else if (code == Negate) {
            values.push_back(Token::floating(-numberOf(right)));
        } else if (code == UnaryPlus) {
            values.push_back(Token::floating(numberOf(right)));
        } else {
            values.push_back(Token::boolean(!truth(right)));
        }
    }
    if (values.empty())
        return true;
    // Operands with no operator between them end here: "1 2" leaves two values and reports index
    // 2, one past the last token.
    if (values.size() != 1) {
        report(error, "leftover operands", index, true);
        return true;
    }
    return truth(values.front());
}

bool isVisible(const char* expression, const VisibleIfFunctor& source, ExpressionError* error)
{
    if (!expression)
        return true;
    ExpressionError found;
    std::deque<Token> postfix = toPostfix(expression, source, &found);
    // A parse error skips evaluation, so its report is kept.
    const bool visible = found.isSet() ? true : evaluate(std::move(postfix), &found);
    // Copied on success too, which clears an error left from an earlier call; a null expression
    // returns before this and leaves it untouched.
    if (error)
        *error = found;
    return visible;
}

} // namespace TavrelAir::VisibleIf
