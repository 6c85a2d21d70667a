#pragma once

// One call of an MDL function definition in the database: the definition paired with the material instance
// that stands for the call's element. Arguments are read and written through the instance's parameters. Held
// by shared pointer; used on the thread that drives the integration. The element outlives the object: it
// lives with its material instance.

#include "iray/src/Definition.h"

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class FunctionDefinition;
class MaterialInstance;
class MaterialInstanceProxy;

class FunctionCall
{
public:
    using SPtr = std::shared_ptr<FunctionCall>;

    FunctionCall(Context* context, std::shared_ptr<FunctionDefinition> definition,
        std::shared_ptr<MaterialInstanceProxy> proxy);
    ~FunctionCall();
    FunctionCall(const FunctionCall&) = delete;
    FunctionCall& operator=(const FunctionCall&) = delete;

    // A new call of the definition, its element named by the material instance manager under a "function_call"
    // key of its own; null when no instance can be made.
    static SPtr create(Context* context, const std::shared_ptr<FunctionDefinition>& definition);
    // A call object for the element of that name (made from the definition when there is none), not
    // registered with the material instance manager.
    static SPtr attach(Context* context, const std::string& name, const std::shared_ptr<FunctionDefinition>& definition);

    const std::shared_ptr<FunctionDefinition>& definition() const;
    std::shared_ptr<MaterialInstance> materialInstance() const;
    // Empty when the proxy holds no instance.
    std::string name() const;
    std::shared_ptr<ParametersController> parameters() const;
    // The instance's annotations with the call's return type.
    ReturnValue returnValue() const;
    // Null when the element is no function call.
    Type::SPtr returnType() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
