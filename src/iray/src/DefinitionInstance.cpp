/*
 * Gives material instances and function calls one common face. The constructor used decides which
 * kind is held, and each query tests the proxy first, then the call. Materials are reached through
 * a proxy that is asked for its instance on every query, so the answer follows what the proxy
 * holds at that moment. `create` picks the kind from the definition's dynamic type; the two `from`
 * functions wrap something that already exists.
 */
#include "iray/src/DefinitionInstance.h"

#include "iray/src/Context.h"
#include "iray/src/Database.h"
#include "iray/src/FunctionCall.h"
#include "iray/src/FunctionDefinition.h"
#include "iray/src/MaterialDefinition.h"
#include "iray/src/MaterialInstance.h"
#include "iray/src/MaterialInstanceMgr.h"
#include "iray/src/MaterialInstanceProxy.h"
#include "iray/src/ParametersController.h"

namespace Qvx {
namespace IRay {

struct DefinitionInstance::Impl_
{
    Context* context = nullptr;
    // At most one of `proxy` and `call` is set, by the constructor that ran, and neither changes
    // afterwards. If that constructor was given null, both stay empty and the queries return their
    // empty answers.
    std::shared_ptr<MaterialInstanceProxy> proxy;
    std::shared_ptr<FunctionCall> call;

    // The material instance that answers for a material: null when the proxy is empty or the instance is a
    // call's.
    std::shared_ptr<MaterialInstance> ownInstance() const { return proxy ? proxy->materialInstance() : nullptr; }

    std::shared_ptr<ParametersController> parameters() const
    {
        // A set proxy settles the matter: when it has no instance the result is null, without a
        // look at `call`.
        if (proxy) {
            const std::shared_ptr<MaterialInstance> instance = ownInstance();
            return instance ? instance->parameters() : nullptr;
        }
        return call ? call->parameters() : nullptr;
    }
};

DefinitionInstance::DefinitionInstance(Context* context, std::shared_ptr<MaterialInstanceProxy> proxy)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    impl_->proxy = std::move(proxy);
}

DefinitionInstance::DefinitionInstance(Context* context, std::shared_ptr<FunctionCall> call)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    impl_->call = std::move(call);
}

DefinitionInstance::~DefinitionInstance() = default;

// A null definition fails both casts and falls through to the final null, as does a definition of
// any other kind.
DefinitionInstance::SPtr DefinitionInstance::create(Context* context, const std::shared_ptr<Definition>& definition)
{
    if (std::dynamic_pointer_cast<MaterialDefinition>(definition)) {
        const std::shared_ptr<Database> database = context ? context->database().lock() : nullptr;
        const std::shared_ptr<MaterialInstanceMgr> instances
            = context ? context->materialInstanceMgr().lock() : nullptr;
        // Both managers are needed, one for the key and one for the proxy; either may be gone
        // before the context's `init` or after its release, and then no material instance can be
        // made.
        if (!database || !instances)
            return nullptr;
        // The key is a fresh database name, such as "definition_instance_material_1700000000_7",
        // so two instances made from one definition get different keys.
        std::shared_ptr<MaterialInstanceProxy> proxy
            = instances->proxy(database->uniqueName("definition_instance_material"), definition);
        return proxy ? std::make_shared<DefinitionInstance>(context, std::move(proxy)) : nullptr;
    }
    if (const auto function = std::dynamic_pointer_cast<FunctionDefinition>(definition)) {
        // No name is formed here for a function; `FunctionCall::create` gets only the context and
        // the definition.
        std::shared_ptr<FunctionCall> call = FunctionCall::create(context, function);
        return call ? std::make_shared<DefinitionInstance>(context, std::move(call)) : nullptr;
    }
    return nullptr;
}

DefinitionInstance::SPtr DefinitionInstance::fromMaterialInstance(
    Context* context, const std::shared_ptr<MaterialInstanceProxy>& proxy)
{
    return proxy ? std::make_shared<DefinitionInstance>(context, proxy) : nullptr;
}

DefinitionInstance::SPtr DefinitionInstance::fromFunctionCall(Context* context, const std::shared_ptr<FunctionCall>& call)
{
    return call ? std::make_shared<DefinitionInstance>(context, call) : nullptr;
}

std::string DefinitionInstance::name() const
{
    if (impl_->proxy) {
        // The local shared pointer keeps the instance alive until its name has been copied into
        // the result, even if the proxy lets go of it meanwhile.
        const std::shared_ptr<MaterialInstance> instance = impl_->ownInstance();
        return instance ? instance->name() : std::string();
    }
    return impl_->call ? impl_->call->name() : std::string();
}

std::shared_ptr<Definition> DefinitionInstance::definition() const
{
    if (impl_->proxy) {
        const std::shared_ptr<MaterialInstance> instance = impl_->ownInstance();
        return instance ? instance->definition() : nullptr;
    }
    return impl_->call ? impl_->call->definition() : nullptr;
}

std::shared_ptr<MaterialInstance> DefinitionInstance::materialInstance() const
{
    if (impl_->proxy)
        return impl_->ownInstance();
    // A function call can have a material instance to answer with too, so this is not limited to
    // instances held through a proxy.
    return impl_->call ? impl_->call->materialInstance() : nullptr;
}

std::shared_ptr<ParametersController> DefinitionInstance::parameters() const
{
    return impl_->parameters();
}

ReturnValue DefinitionInstance::returnValue() const
{
    if (impl_->proxy) {
        const std::shared_ptr<MaterialInstance> instance = impl_->ownInstance();
        // The empty `ReturnValue` has a null type and null annotations, so callers must check both
        // before using them.
        return instance ? instance->returnValue() : ReturnValue();
    }
    return impl_->call ? impl_->call->returnValue() : ReturnValue();
}

bool DefinitionInstance::defaultValue(const std::string& parameter, std::shared_ptr<Data>& value) const
{
    const std::shared_ptr<ParametersController> parameters = impl_->parameters();
    // Without parameters the result is false and `value` is left as the caller passed it;
    // `argumentValue` keeps the same rule.
    return parameters && parameters->defaultValue(parameter, value);
}

bool DefinitionInstance::argumentValue(const std::string& parameter, std::shared_ptr<Data>& value) const
{
    const std::shared_ptr<ParametersController> parameters = impl_->parameters();
    return parameters && parameters->argument(parameter, value);
}

bool DefinitionInstance::setArgument(const std::string& parameter, const std::shared_ptr<Data>& value)
{
    if (impl_->proxy) {
        // A material's argument is set through the instance itself, not through its parameters
        // controller as for a function call below. Reading takes the controller for both kinds, so
        // only writing differs.
        const std::shared_ptr<MaterialInstance> instance = impl_->ownInstance();
        return instance && instance->setArgument(parameter, value);
    }
    const std::shared_ptr<ParametersController> parameters = impl_->call ? impl_->call->parameters() : nullptr;
    return parameters && parameters->setArgument(parameter, value, -1);
}

} // namespace IRay
} // namespace Qvx
