#pragma once

// Finds material definitions by database name, loading their module on demand. Made by the context when the
// library has started; used on the thread that drives the integration.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class MaterialDefinition;

class MaterialDefinitionMgr
{
public:
    explicit MaterialDefinitionMgr(Context* context);
    ~MaterialDefinitionMgr();
    MaterialDefinitionMgr(const MaterialDefinitionMgr&) = delete;
    MaterialDefinitionMgr& operator=(const MaterialDefinitionMgr&) = delete;

    // Null for an empty name, a module that cannot be loaded or a name the module does not declare.
    std::shared_ptr<MaterialDefinition> findMaterialDefinition(const std::string& qualifiedDbName) const;

    // Other names of the same operation.
    std::shared_ptr<MaterialDefinition> definition(const std::string& name) const
    {
        return findMaterialDefinition(name);
    }
    std::shared_ptr<MaterialDefinition> findByName(const std::string& name) const
    {
        return findMaterialDefinition(name);
    }

private:
    Context* context_;
};

} // namespace IRay
} // namespace Qvx
