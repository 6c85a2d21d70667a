/*
 * Converts renderer expressions to the integration's values and back, and checks both directions.
 * The first test sends a constant, a call and a parameter through the full circle and compares
 * kind and content at each end; the second feeds in what has no counterpart and expects null. One
 * transaction stays open for the whole of each test: the type, value and expression factories are
 * made from it, and the conversion back to an expression gets the same one.
 */
#include "iray/src/ExpressionConversion.h"

#include "StandInFixture.h"
#include "iray/src/MDLCall.h"
#include "iray/src/MDLFloat.h"
#include "iray/src/MDLParameterReference.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeParameterReference.h"
#include "iray/src/MdlNames.h"
#include "iray/src/TransactionGuard.h"
#include "iray/src/TypeMgr.h"
#include "ptsdk/IMdlFactory.h"

namespace Qvx::IRay::testing {
namespace {

// A value of none of the kinds an expression holds.
class Unexpressed : public Data
{
public:
    // Has a proper float type, so that a refusal can only come from the class of the value and not
    // from a missing type.
    Unexpressed()
        : Data(MDLTypeFloat::create(0))
    {
    }
    void reset() override { }
    std::string toString() const override { return std::string(); }
    bool fromString(const std::string&) override { return false; }
    SPtr clone() const override { return std::make_shared<Unexpressed>(); }
};

class ExpressionConversionTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        start();
        const ptsdk::Handle<ptsdk::IScope> scope = context_->currentScope();
        ASSERT_TRUE(scope);
        // The guard takes a transaction created directly in the current scope and is kept as a
        // member, because the factories and the conversions of a test all work in it.
        guard_ = std::make_unique<TransactionGuard>(ptsdk::Handle<ptsdk::ITransaction>(scope->create_transaction()));
        ASSERT_TRUE(guard_->transaction());
        types_ = context_->createTypeFactory(guard_->transaction());
        values_ = context_->createValueFactory(guard_->transaction());
        expressions_ = context_->createExpressionFactory(guard_->transaction());
        ASSERT_TRUE(types_ && values_ && expressions_);
    }

    void TearDown() override
    {
        // The factories were made from the transaction, so they are released before the guard that
        // holds it, and the guard before the base tears down.
        expressions_.reset();
        values_.reset();
        types_.reset();
        guard_.reset();
        StandInTest::TearDown();
    }

    std::unique_ptr<TransactionGuard> guard_;
    ptsdk::Handle<ptsdk::IType_factory> types_;
    ptsdk::Handle<ptsdk::IValue_factory> values_;
    ptsdk::Handle<ptsdk::IExpression_factory> expressions_;
};

TEST_F(ExpressionConversionTest, EachKindOfExpressionBecomesItsKindOfValueAndBack)
{
    const ptsdk::Handle<const ptsdk::IType> real(types_->create_float());
    // 0.5 has an exact binary form, so the round trip can be compared with plain equality.
    const ptsdk::Handle<ptsdk::IValue> half(values_->create_float(0.5f));

    // A constant: its value; converted back, a constant of the same value.
    const ptsdk::Handle<ptsdk::IExpression> constant(expressions_->create_constant(half.get()));
    // The cast is part of the check: a value of another class gives null and stops the test at the
    // next line.
    const auto number = std::dynamic_pointer_cast<MDLFloat>(dataFromExpression(context_, constant.get()));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->value(), 0.5f);
    const ptsdk::Handle<ptsdk::IExpression> constantAgain(expressionFromData(context_, guard_->transaction(), number));
    ASSERT_TRUE(constantAgain);
    EXPECT_EQ(constantAgain->get_kind(), ptsdk::IExpression::EK_CONSTANT);
    const ptsdk::Handle<const ptsdk::IValue> back(
        constantAgain.get_interface<ptsdk::IExpression_constant>()->get_value());
    EXPECT_EQ(back.get_interface<ptsdk::IValue_float>()->get_value(), 0.5f);

    // A call: a call value of type "call" naming the element, and back.
    const ptsdk::Handle<ptsdk::IExpression> call(expressions_->create_call("function_call_7"));
    const auto named = std::dynamic_pointer_cast<MDLCall>(dataFromExpression(context_, call.get()));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name(), "function_call_7");
    EXPECT_EQ(named->type()->name(), mdlModuleDbName("call"));
    EXPECT_EQ(named->type()->modifiers(), 0);
    const ptsdk::Handle<ptsdk::IExpression> callAgain(expressionFromData(context_, guard_->transaction(), named));
    ASSERT_TRUE(callAgain);
    EXPECT_EQ(callAgain->get_kind(), ptsdk::IExpression::EK_CALL);
    // Compares the characters; the element's name has to survive the round trip, not the pointer
    // to it.
    EXPECT_STREQ(callAgain.get_interface<ptsdk::IExpression_call>()->get_call(), "function_call_7");

    // A parameter: a reference of its index to the registered type, and back.
    const ptsdk::Handle<ptsdk::IExpression> parameter(expressions_->create_parameter(real.get(), 3));
    const auto reference
        = std::dynamic_pointer_cast<MDLParameterReference>(dataFromExpression(context_, parameter.get()));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->index(), 3u);
    // Compares pointers: the reference must hold the type registered with the type manager, not
    // another float type of the same name.
    EXPECT_EQ(reference->referencedType(), context_->typeMgr().lock()->getType("mdl::float"));
    const ptsdk::Handle<ptsdk::IExpression> parameterAgain(
        expressionFromData(context_, guard_->transaction(), reference));
    ASSERT_TRUE(parameterAgain);
    EXPECT_EQ(parameterAgain->get_kind(), ptsdk::IExpression::EK_PARAMETER);
    EXPECT_EQ(parameterAgain.get_interface<ptsdk::IExpression_parameter>()->get_index(), 3u);
    // get_type() returns a pointer that needs a handle, and the temporary one lives until the end
    // of the full expression, long enough for get_kind().
    EXPECT_EQ(ptsdk::Handle<const ptsdk::IType>(parameterAgain->get_type())->get_kind(), ptsdk::IType::TK_FLOAT);
}

TEST_F(ExpressionConversionTest, WhatHasNoCounterpartGivesNothing)
{
    const ptsdk::Handle<const ptsdk::IType> real(types_->create_float());
    const ptsdk::Handle<ptsdk::IExpression> direct(expressions_->create_direct_call(real.get(), "mdl::base::f()"));
    const ptsdk::Handle<ptsdk::IExpression> temporary(expressions_->create_temporary(real.get(), 0));
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it from nullptr and two handles' pointers.
    for (const ptsdk::IExpression* expression :
        { static_cast<const ptsdk::IExpression*>(nullptr), static_cast<const ptsdk::IExpression*>(direct.get()),
            static_cast<const ptsdk::IExpression*>(temporary.get()) })
        EXPECT_FALSE(dataFromExpression(context_, expression));

    // Each result below is wrapped in a handle, so an expression returned against expectation
    // would still be released.
    ptsdk::ITransaction* transaction = guard_->transaction();
    // A reference that knows no type, a value of no expressed kind, an empty value, no transaction.
    EXPECT_FALSE(ptsdk::Handle<ptsdk::IExpression>(
        expressionFromData(context_, transaction, MDLParameterReference::create(nullptr, 2))));
    EXPECT_FALSE(
        ptsdk::Handle<ptsdk::IExpression>(expressionFromData(context_, transaction, std::make_shared<Unexpressed>())));
    EXPECT_FALSE(ptsdk::Handle<ptsdk::IExpression>(expressionFromData(context_, transaction, nullptr)));
    // A call value converts in the test above, so here the null transaction is the one thing left
    // to cause the empty result.
    EXPECT_FALSE(ptsdk::Handle<ptsdk::IExpression>(
        expressionFromData(context_, nullptr, std::make_shared<MDLCall>(MDLTypeCall::create(0), "c"))));
}

} // namespace
} // namespace Qvx::IRay::testing
