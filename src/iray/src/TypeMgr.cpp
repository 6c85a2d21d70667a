/*
 * Looks up types by name without storing them here. A name leads through the context's module
 * manager to a module, whose index is asked first; failing that, the type factory tries the name
 * as an array type. Registering takes the same path to the module. Both helpers are fetched from
 * the context on each call, so a missing one ends in null.
 */
#include "iray/src/TypeMgr.h"

#include "iray/src/Context.h"
#include "iray/src/IRayContext.h"
#include "iray/src/LogMgr.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLTypeFactory.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

struct TypeMgr::Impl_
{
    Context* context = nullptr;

    MDLModule::SPtr moduleOf(const std::string& name) const
    {
        // The lock keeps the module manager alive for this lookup; an expired one yields no
        // module.
        const std::shared_ptr<MDLModuleMgr> modules = context->mdlModuleMgr().lock();
        return modules ? modules->module(mdlModuleDbNameOf(name)) : nullptr;
    }

    std::shared_ptr<MDLTypeFactory> factory() const
    {
        IRayContext* own = toIRayContext(context);
        return own ? own->mdlTypeFactory() : nullptr;
    }
};

TypeMgr::TypeMgr(Context* context)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
}

TypeMgr::~TypeMgr() = default;

Type::SPtr TypeMgr::getType(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    if (const MDLModule::SPtr module = impl_->moduleOf(name))
        if (Type::SPtr type = module->getType(name))
            return type;
    if (const std::shared_ptr<MDLTypeFactory> factory = impl_->factory())
        if (Type::SPtr array = factory->createArrayType(name))
            return array;
    if (impl_->context->logMgr())
        impl_->context->logMgr()->message(("Type not found '" + name + "'").c_str(), nullptr, 1);
    return nullptr;
}

Type::SPtr TypeMgr::registerType(const Type::SPtr& type) const
{
    if (!type)
        return nullptr;
    const MDLModule::SPtr module = impl_->moduleOf(type->name());
    if (!module)
        return nullptr;
    module->addType(type);
    // The caller gets its own object back, even where the index already had one of that name.
    return type;
}

Type::SPtr TypeMgr::typeFromRendererType(const ptsdk::IType* type) const
{
    const std::shared_ptr<MDLTypeFactory> factory = impl_->factory();
    return factory ? factory->createType(type) : nullptr;
}

} // namespace IRay
} // namespace Qvx
