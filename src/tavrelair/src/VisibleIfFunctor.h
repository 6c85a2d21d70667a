#pragma once

#include "tavrelair/src/FrameworkString.h"

#include <cstdint>
#include <cstring>

namespace TavrelAir {

class InputInstanceBase;

// One unit of a compiled visibility expression.
struct ExpressionToken
{
    enum Kind : std::int32_t
    {
        BooleanConstant = 0,
        NumberConstant = 1,
        InputReference = 2,
        Operator = 3,
    };
    // Codes of an input reference: the component read, x to w.
    static constexpr std::int32_t firstComponentCode = 17;

    std::int32_t kind = BooleanConstant;
    std::int32_t code = 0;
    std::uint8_t payload[8] = {};

    InputInstanceBase* input() const
    {
        InputInstanceBase* pointer;
        std::memcpy(&pointer, payload, sizeof pointer);
        return pointer;
    }
    bool flag() const { return payload[0] != 0; }
    float number() const
    {
        float value;
        std::memcpy(&value, payload, sizeof value);
        return value;
    }

    static ExpressionToken boolean(bool value)
    {
        ExpressionToken token;
        token.payload[0] = value ? 1 : 0;
        return token;
    }
    // `code`: the component read plus firstComponentCode when the number is an input's value.
    static ExpressionToken floating(float value, std::int32_t code = 0)
    {
        ExpressionToken token;
        token.kind = NumberConstant;
        token.code = code;
        std::memcpy(token.payload, &value, sizeof value);
        return token;
    }
    static ExpressionToken reference(const InputInstanceBase* input, int component)
    {
        ExpressionToken token;
        token.kind = InputReference;
        token.code = firstComponentCode + component;
        std::memcpy(token.payload, &input, sizeof input);
        return token;
    }
    static ExpressionToken op(std::int32_t code)
    {
        ExpressionToken token;
        token.kind = Operator;
        token.code = code;
        return token;
    }
};

// Resolves the names of a visibility expression to inputs, for the expression evaluator of the tool panels.
class VisibleIfFunctor
{
public:
    virtual ~VisibleIfFunctor() = default;
    // Does the name designate an input.
    virtual bool exists(const string& name) const = 0;
    // The token for the input's component (0 to 3); sets `error` when the input has no such component.
    virtual ExpressionToken resolve(const string& name, int component, bool& error) const = 0;
};

namespace VisibleIf {

// Resolves names among the inputs of one input instance's graph.
class DefaultFunctor : public VisibleIfFunctor
{
public:
    explicit DefaultFunctor(const InputInstanceBase* input)
        : input_(input)
    {
    }
    bool exists(const string& name) const override;
    ExpressionToken resolve(const string& name, int component, bool& error) const override;

private:
    const InputInstanceBase* input_;
};

// The evaluator of visibility expressions: compiles the text with the functor and evaluates it. An expression
// that does not compile evaluates to true.
class Evaluator
{
public:
    virtual ~Evaluator() = default;
    virtual bool compileAndEvaluate(const string& expression, const VisibleIfFunctor& functor) = 0;

    // The expression language's own evaluator (VisibleIf.h) unless another was installed; null restores it.
    static void setInstance(Evaluator* evaluator);
    static Evaluator* instance();
};

} // namespace VisibleIf
} // namespace TavrelAir
