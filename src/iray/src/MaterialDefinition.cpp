/*
 * Presents one material definition through state shared with other definitions, which is built
 * from the module and the name. Accessors return what that state holds, and the return type is
 * always requested as the renderer's material struct. Export status is the exception: it is read
 * from the database on each call.
 */
#include "iray/src/MaterialDefinition.h"

#include "iray/src/DefinitionState.h"
#include "iray/src/MDLTypeStruct.h"
#include "iray/src/MdlNames.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

namespace Qvx {
namespace IRay {

namespace {

// The renderer's material struct.
constexpr int materialStruct = 5;

} // namespace

struct MaterialDefinition::Impl_ : detail::DefinitionState
{
    using DefinitionState::DefinitionState;
};

MaterialDefinition::MaterialDefinition(const MDLModule& module, const std::string& name)
    : impl_(std::make_unique<Impl_>(module, name))
{
    // Stays null when the renderer has no such struct, so users of the return type must check it.
    impl_->returnValue.type = MDLTypeStruct::predefined(impl_->context, materialStruct, 0);
}

MaterialDefinition::~MaterialDefinition() = default;

const std::string& MaterialDefinition::name() const
{
    return impl_->name;
}

std::string MaterialDefinition::moduleName() const
{
    // Derived from the name: "mdl::base::mix" gives "mdl::base".
    return mdlModuleDbNameOf(impl_->name);
}

const std::shared_ptr<ParametersController>& MaterialDefinition::parameters() const
{
    return impl_->parameters;
}

const std::shared_ptr<AnnotationsController>& MaterialDefinition::annotations() const
{
    return impl_->annotations;
}

const ReturnValue& MaterialDefinition::returnValue() const
{
    return impl_->returnValue;
}

bool MaterialDefinition::isExported() const
{
    // Asked anew each time: the element may be replaced while the object lives.
    const TransactionGuard guard = TransactionGuard::read(impl_->context);
    if (!guard.transaction())
        return false;
    // Declared after the guard, so the handle is released before the guard ends. A missing element
    // counts as not exported.
    const ptsdk::Handle<const ptsdk::IMaterial_definition> element(
        guard->access<ptsdk::IMaterial_definition>(impl_->name.c_str()));
    return element && element->is_exported();
}

} // namespace IRay
} // namespace Qvx
