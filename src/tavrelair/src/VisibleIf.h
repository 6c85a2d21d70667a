#pragma once

#include "tavrelair/src/VisibleIfFunctor.h"

#include <deque>
#include <string>

namespace TavrelAir::VisibleIf {

// The visibility expressions of package inputs: numbers, true and false, input references ("input.name",
// "input[\"name\"]", either followed by ".x" to ".w" for a component), brackets, and the operators below, by
// code. An expression that cannot be read, or whose operators lack operands, leaves its input visible.
using Token = ExpressionToken;

enum OperatorCode : std::int32_t
{
    Or = 0,
    And = 1,
    Equal = 2,
    NotEqual = 3,
    Greater = 4,
    GreaterOrEqual = 5,
    Less = 6,
    LessOrEqual = 7,
    Add = 8,
    Subtract = 9,
    Multiply = 10,
    Divide = 11,
    Negate = 12,
    UnaryPlus = 13,
    Not = 14,
    OpenBracket = 15,
    CloseBracket = 16,
};

// Higher binds tighter; indexed by operator code.
extern const int precedence[17];

// Why an expression reads as visible whatever the inputs: a reason, and the character offset in the
// expression (toPostfix) or the index in the postfix sequence (evaluate) where it was found.
struct ExpressionError
{
    std::string reason;
    int position = -1;
    bool atToken = false;

    bool isSet() const { return !reason.empty(); }
    // "reason at character N" / "reason at token N".
    std::string describe() const;
};

// Reads one token at `text` (white space before it skipped): true with the token and the characters consumed;
// false at the end of the text, or on text that forms no token (then `*error` is set).
bool nextToken(const char* text, Token* out, int* consumed, bool* error, const VisibleIfFunctor& source);
// The tokens in postfix order; empty when the expression cannot be read or its brackets do not match.
std::deque<Token> toPostfix(const char* expression, const VisibleIfFunctor& source, ExpressionError* error = nullptr);
// True for an empty sequence, for operators without their operands and for leftover operands.
bool evaluate(std::deque<Token> postfix, ExpressionError* error = nullptr);
// True for a null or empty expression.
bool isVisible(const char* expression, const VisibleIfFunctor& source, ExpressionError* error = nullptr);

} // namespace TavrelAir::VisibleIf
