/*
 * Pairs a function definition with the material instance that stands for one call of it, and
 * answers questions about the call through that instance. Both ways of making a call end in a
 * proxy: one comes from the material instance manager, the other is wrapped around an instance
 * built on the spot. Queries go through the proxy each time, so they follow whatever instance it
 * holds. The return type alone is read from the database element, inside a read transaction.
 */
#include "iray/src/FunctionCall.h"

#include "iray/src/Database.h"
#include "iray/src/FunctionDefinition.h"
#include "iray/src/IRayContext.h"
#include "iray/src/MDLTypeFactory.h"
#include "iray/src/MaterialInstance.h"
#include "iray/src/MaterialInstanceMgr.h"
#include "iray/src/MaterialInstanceProxy.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

namespace Qvx {
namespace IRay {

struct FunctionCall::Impl_
{
    Context* context = nullptr;
    std::shared_ptr<FunctionDefinition> definition;
    std::shared_ptr<MaterialInstanceProxy> proxy;
};

FunctionCall::FunctionCall(
    Context* context, std::shared_ptr<FunctionDefinition> definition, std::shared_ptr<MaterialInstanceProxy> proxy)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    impl_->definition = std::move(definition);
    impl_->proxy = std::move(proxy);
}

FunctionCall::~FunctionCall() = default;

FunctionCall::SPtr FunctionCall::create(Context* context, const std::shared_ptr<FunctionDefinition>& definition)
{
    const std::shared_ptr<Database> database = context ? context->database().lock() : nullptr;
    const std::shared_ptr<MaterialInstanceMgr> instances = context ? context->materialInstanceMgr().lock() : nullptr;
    if (!database || !instances)
        return nullptr;
    // The unique name is requested only once both managers are locked, so a call that gives up
    // earlier asks the database for none.
    std::shared_ptr<MaterialInstanceProxy> proxy = instances->proxy(database->uniqueName("function_call"), definition);
    if (!proxy)
        return nullptr;
    return std::make_shared<FunctionCall>(context, definition, std::move(proxy));
}

FunctionCall::SPtr FunctionCall::attach(
    Context* context, const std::string& name, const std::shared_ptr<FunctionDefinition>& definition)
{
    auto instance = std::make_shared<MaterialInstance>(context, name, definition);
    return std::make_shared<FunctionCall>(
        context, definition, std::make_shared<MaterialInstanceProxy>(std::move(instance)));
}

const std::shared_ptr<FunctionDefinition>& FunctionCall::definition() const
{
    return impl_->definition;
}

std::shared_ptr<MaterialInstance> FunctionCall::materialInstance() const
{
    return impl_->proxy ? impl_->proxy->materialInstance() : nullptr;
}

std::string FunctionCall::name() const
{
    const std::shared_ptr<MaterialInstance> instance = materialInstance();
    return instance ? instance->name() : std::string();
}

std::shared_ptr<ParametersController> FunctionCall::parameters() const
{
    const std::shared_ptr<MaterialInstance> instance = materialInstance();
    return instance ? instance->parameters() : nullptr;
}

ReturnValue FunctionCall::returnValue() const
{
    const std::shared_ptr<MaterialInstance> instance = materialInstance();
    ReturnValue result = instance ? instance->returnValue() : ReturnValue();
    // The type is overwritten even when it comes back null, so a type stored in the instance's own
    // value never reaches the caller.
    result.type = returnType();
    return result;
}

Type::SPtr FunctionCall::returnType() const
{
    // The type factory belongs to IRayContext, not to the base Context, hence the cast, which
    // gives null for any other kind of context.
    IRayContext* own = toIRayContext(impl_->context);
    const TransactionGuard guard = TransactionGuard::read(impl_->context);
    if (!guard.transaction() || !own || !own->mdlTypeFactory())
        return nullptr;
    // name() returns a temporary string that lives until the end of this full expression, which
    // keeps the pointer valid during the lookup.
    const ptsdk::Handle<const ptsdk::IFunction_call> call(guard->access<ptsdk::IFunction_call>(name().c_str()));
    if (!call)
        return nullptr;
    const ptsdk::Handle<const ptsdk::IType> type(call->get_return_type());
    return own->mdlTypeFactory()->createType(type.get());
}

} // namespace IRay
} // namespace Qvx
