/*
 * Looks up function definitions by first deriving the module's database name from the function's
 * name, then asking that module. It stores no definitions itself, so each lookup reflects what the
 * module manager holds at that moment. A missing context, manager or module gives null or false.
 */
#include "iray/src/FunctionDefinitionMgr.h"

#include "iray/src/FunctionDefinition.h"
#include "iray/src/IRayContext.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

namespace {

MDLModule::SPtr moduleOf(IRayContext* context, const std::string& name)
{
    const std::shared_ptr<MDLModuleMgr> modules = context ? context->mdlModuleMgr().lock() : nullptr;
    return modules ? modules->module(mdlModuleDbNameOf(name)) : nullptr;
}

} // namespace

FunctionDefinitionMgr::FunctionDefinitionMgr(Context* context)
    : context_(toIRayContext(context))
{
}

FunctionDefinitionMgr::~FunctionDefinitionMgr() = default;

std::shared_ptr<FunctionDefinition> FunctionDefinitionMgr::getDefinition(const std::string& name) const
{
    const MDLModule::SPtr module = moduleOf(context_, name);
    return module ? module->getFunction(name) : nullptr;
}

bool FunctionDefinitionMgr::getOverloads(const std::string& name, Definitions& out) const
{
    const MDLModule::SPtr module = moduleOf(context_, name);
    return module && module->getFunctionOverloads(name, out);
}

std::shared_ptr<FunctionDefinition> FunctionDefinitionMgr::getFirstOverload(const std::string& name) const
{
    Definitions found;
    getOverloads(name, found);
    // The list decides here, not the returned flag: an empty list covers both a missing module and
    // a module without a match.
    return found.empty() ? nullptr : found.front();
}

} // namespace IRay
} // namespace Qvx
