/*
 * Translates between the library's MDL expressions and the integration's values, in both
 * directions. Reading switches on the expression's kind; writing tests the value's kind and builds
 * the matching expression with a factory made for the caller's transaction. Constants are passed
 * on to the value conversion, calls travel as a name, and parameters as a type and an index. What
 * has no counterpart on the other side gives null.
 */
#include "iray/src/ExpressionConversion.h"

#include "iray/src/IRayContext.h"
#include "iray/src/MDLCall.h"
#include "iray/src/MDLParameterReference.h"
#include "iray/src/MDLTypeFactory.h"
#include "iray/src/MDLTypeParameterReference.h"
#include "iray/src/TypeMgr.h"
#include "iray/src/ValueConversion.h"

namespace Qvx {
namespace IRay {

namespace {

// The object filed under the type's name when it has the same modifiers, so that every reference to a type
// shares one object; else the type itself.
Type::SPtr registered(Context* context, const Type::SPtr& type)
{
    const std::shared_ptr<TypeMgr> types = type && context ? context->typeMgr().lock() : nullptr;
    const Type::SPtr filed = types ? types->getType(type->name()) : nullptr;
    // The modifiers must match because the lookup goes by name alone: if the filed type has
    // modifiers 0 and this one has 2, sharing the filed object would lose the 2. An unknown name
    // or an absent type manager also gives back the type passed in.
    return filed && filed->modifiers() == type->modifiers() ? filed : type;
}

} // namespace

std::shared_ptr<Data> dataFromExpression(Context* context, const ptsdk::IExpression* expression)
{
    if (expression == nullptr)
        return nullptr;
    switch (expression->get_kind()) {
    case ptsdk::IExpression::EK_CONSTANT: {
        const ptsdk::Handle<const ptsdk::IExpression_constant> constant(
            expression->get_interface<ptsdk::IExpression_constant>());
        // A failed interface request gives an empty value, which `dataFromValue` receives as null.
        const ptsdk::Handle<const ptsdk::IValue> value(constant ? constant->get_value() : nullptr);
        return dataFromValue(context, value.get());
    }
    case ptsdk::IExpression::EK_CALL: {
        const ptsdk::Handle<const ptsdk::IExpression_call> call(expression->get_interface<ptsdk::IExpression_call>());
        const char* name = call ? call->get_call() : nullptr;
        if (name == nullptr)
            return nullptr;
        // Of the call only its name is carried over; it is also all that `expressionFromData`
        // needs to build the call expression again.
        return std::make_shared<MDLCall>(MDLTypeCall::create(0), name);
    }
    case ptsdk::IExpression::EK_PARAMETER: {
        const ptsdk::Handle<const ptsdk::IExpression_parameter> parameter(
            expression->get_interface<ptsdk::IExpression_parameter>());
        IRayContext* own = toIRayContext(context);
        if (!parameter)
            return nullptr;
        const ptsdk::Handle<const ptsdk::IType> type(parameter->get_type());
        // Without the path tracer's own context or its type factory, `made` stays empty;
        // `registered` passes it on empty, so the reference is created from an empty type.
        const Type::SPtr made = own && own->mdlTypeFactory() ? own->mdlTypeFactory()->createType(type.get()) : nullptr;
        return MDLParameterReference::create(registered(context, made), parameter->get_index());
    }
    default:
        // Direct calls and temporaries live inside definition bodies only.
        return nullptr;
    }
}

ptsdk::IExpression* expressionFromData(
    Context* context, ptsdk::ITransaction* transaction, const std::shared_ptr<Data>& data)
{
    IRayContext* own = toIRayContext(context);
    if (own == nullptr || transaction == nullptr || !data)
        return nullptr;
    const ptsdk::Handle<ptsdk::IExpression_factory> expressions = own->createExpressionFactory(transaction);
    if (!expressions)
        return nullptr;
    // Constants are tested first and end here: one whose value cannot be converted gives null and
    // is not tried as a call or a parameter.
    if (isConstantData(data)) {
        const ptsdk::Handle<ptsdk::IValue> value(valueFromData(context, transaction, data));
        return value ? expressions->create_constant(value.get()) : nullptr;
    }
    if (const auto call = std::dynamic_pointer_cast<MDLCall>(data))
        return expressions->create_call(call->name().c_str());
    if (const auto parameter = std::dynamic_pointer_cast<MDLParameterReference>(data)) {
        // A reference that knows no type cannot be expressed.
        const ptsdk::Handle<const ptsdk::IType> type(
            rendererTypeFromType(context, transaction, parameter->referencedType()));
        return type ? expressions->create_parameter(type.get(), parameter->index()) : nullptr;
    }
    return nullptr;
}

} // namespace IRay
} // namespace Qvx
