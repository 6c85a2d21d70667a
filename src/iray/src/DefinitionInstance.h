#pragma once

// One instance of an MDL definition in the database, whichever kind it is: a material instance for a
// material definition, a function call for a function definition. Answers what both kinds share by
// forwarding to the one it holds; it never changes which. Held by shared pointer; used on the thread that
// drives the integration.

#include "iray/src/Definition.h"

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class Data;
class FunctionCall;
class MaterialInstance;
class MaterialInstanceProxy;

class DefinitionInstance
{
public:
    using SPtr = std::shared_ptr<DefinitionInstance>;

    DefinitionInstance(Context* context, std::shared_ptr<MaterialInstanceProxy> proxy);
    DefinitionInstance(Context* context, std::shared_ptr<FunctionCall> call);
    virtual ~DefinitionInstance();
    DefinitionInstance(const DefinitionInstance&) = delete;
    DefinitionInstance& operator=(const DefinitionInstance&) = delete;

    // A new instance of the definition under a unique name ("definition_instance_material" keys for
    // materials, a function call for functions); null for no definition or when none can be made.
    static SPtr create(Context* context, const std::shared_ptr<Definition>& definition);
    // Null for null.
    static SPtr fromMaterialInstance(Context* context, const std::shared_ptr<MaterialInstanceProxy>& proxy);
    static SPtr fromFunctionCall(Context* context, const std::shared_ptr<FunctionCall>& call);

    // The answers are empty (an empty name, null, false) when the proxy holds no instance.
    std::string name() const;
    std::shared_ptr<Definition> definition() const;
    std::shared_ptr<MaterialInstance> materialInstance() const;
    std::shared_ptr<ParametersController> parameters() const;
    ReturnValue returnValue() const;
    bool defaultValue(const std::string& parameter, std::shared_ptr<Data>& value) const;
    bool argumentValue(const std::string& parameter, std::shared_ptr<Data>& value) const;
    bool argument(const std::string& parameter, std::shared_ptr<Data>& value) const
    {
        return argumentValue(parameter, value);
    }
    bool setArgument(const std::string& parameter, const std::shared_ptr<Data>& value);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
