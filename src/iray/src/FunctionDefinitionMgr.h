#pragma once

// Finds MDL function definitions by database name, with or without their parameter list, in the modules the
// MDL module manager holds. Made by the context when the library has started; used on the thread that drives
// the integration.

#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace IRay {

class Context;
class FunctionDefinition;
class IRayContext;

class FunctionDefinitionMgr
{
public:
    using Definitions = std::vector<std::shared_ptr<FunctionDefinition>>;

    explicit FunctionDefinitionMgr(Context* context);
    virtual ~FunctionDefinitionMgr();
    FunctionDefinitionMgr(const FunctionDefinitionMgr&) = delete;
    FunctionDefinitionMgr& operator=(const FunctionDefinitionMgr&) = delete;

    // The definition indexed under exactly this name with its parameter list; null when there is none.
    std::shared_ptr<FunctionDefinition> getDefinition(const std::string& name) const;
    // Appends the definitions of the name ("mdl::base::file_texture" or one full signature) to `out`; false
    // when no module holds the name or the library lists none.
    bool getOverloads(const std::string& name, Definitions& out) const;
    // The first of those, or null.
    std::shared_ptr<FunctionDefinition> getFirstOverload(const std::string& name) const;

    // Other names of the same operations.
    std::shared_ptr<FunctionDefinition> definition(const std::string& name) const { return getDefinition(name); }
    bool findDefinitions(const std::string& name, Definitions& out) const { return getOverloads(name, out); }
    std::shared_ptr<FunctionDefinition> findDefinition(const std::string& name) const { return getFirstOverload(name); }

private:
    IRayContext* context_;
};

} // namespace IRay
} // namespace Qvx
