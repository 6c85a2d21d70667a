/*
 * Describes one MDL function by reading its database element once, in the constructor, and keeping
 * the results. The accessors then answer from that stored state without opening a transaction.
 * References they return point into the object and last no longer than it does.
 */
#include "iray/src/FunctionDefinition.h"

#include "iray/src/DefinitionState.h"
#include "iray/src/IRayContext.h"
#include "iray/src/MDLTypeFactory.h"
#include "iray/src/MdlNames.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

namespace Qvx {
namespace IRay {

struct FunctionDefinition::Impl_ : detail::DefinitionState
{
    using DefinitionState::DefinitionState;

    // Stays false when the constructor returns early, so a definition whose element could not be
    // read counts as not exported.
    bool exported = false;
};

FunctionDefinition::FunctionDefinition(const MDLModule& module, const std::string& name)
    : impl_(std::make_unique<Impl_>(module, name))
{
    Impl_& d = *impl_;
    IRayContext* own = toIRayContext(d.context);
    const TransactionGuard guard = TransactionGuard::read(d.context);
    if (!guard.transaction())
        return;
    // Declared after the guard, so the element handle is released before the guard is destroyed.
    const ptsdk::Handle<const ptsdk::IFunction_definition> element(
        guard->access<ptsdk::IFunction_definition>(d.name.c_str()));
    if (!element)
        return;
    if (own && own->mdlTypeFactory()) {
        const ptsdk::Handle<const ptsdk::IType> returnType(element->get_return_type());
        d.returnValue.type = own->mdlTypeFactory()->createType(returnType.get());
    }
    d.exported = element->is_exported();
}

FunctionDefinition::~FunctionDefinition() = default;

const std::string& FunctionDefinition::name() const
{
    return impl_->name;
}

std::string FunctionDefinition::moduleName() const
{
    return mdlModuleDbNameOf(impl_->name);
}

const std::shared_ptr<ParametersController>& FunctionDefinition::parameters() const
{
    return impl_->parameters;
}

const std::shared_ptr<AnnotationsController>& FunctionDefinition::annotations() const
{
    return impl_->annotations;
}

const ReturnValue& FunctionDefinition::returnValue() const
{
    return impl_->returnValue;
}

bool FunctionDefinition::isExported() const
{
    return impl_->exported;
}

bool FunctionDefinition::hasDotInName() const
{
    // Searches the whole database name, parameter list included: "mdl::m::s.x(m::s)" gives true,
    // "mdl::m::f(color)" gives false.
    return impl_->name.find('.') != std::string::npos;
}

} // namespace IRay
} // namespace Qvx
