/*
 * Resolves a material in two steps: the module part of the name selects the module, which then
 * looks up the material.
 */
#include "iray/src/MaterialDefinitionMgr.h"

#include "iray/src/Context.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MaterialDefinition.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

MaterialDefinitionMgr::MaterialDefinitionMgr(Context* context)
    : context_(context)
{
}

MaterialDefinitionMgr::~MaterialDefinitionMgr() = default;

std::shared_ptr<MaterialDefinition> MaterialDefinitionMgr::findMaterialDefinition(
    const std::string& qualifiedDbName) const
{
    if (qualifiedDbName.empty())
        return nullptr;
    // The locked pointer keeps the module manager alive during the lookup; if it is already gone,
    // the result is null.
    const std::shared_ptr<MDLModuleMgr> modules = context_->mdlModuleMgr().lock();
    const MDLModule::SPtr module = modules ? modules->module(mdlModuleDbNameOf(qualifiedDbName)) : nullptr;
    // The module is asked with the full name, not the simple one.
    return module ? module->getMaterial(qualifiedDbName) : nullptr;
}

} // namespace IRay
} // namespace Qvx
