// Material and function definitions reduced to their names, until the definitions read their parameters,
// annotations and return values from the database. Linked into the programs that link the integration.

#include "iray/src/FunctionDefinition.h"
#include "iray/src/MDLModule.h"
#include "iray/src/MaterialDefinition.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

namespace {

// Common state of both definition kinds. The constructors fill in the name alone, so the two
// controllers stay null and the return value keeps its defaults; callers have to test them before
// use.
struct Names
{
    std::string name;
    std::shared_ptr<ParametersController> parameters;
    std::shared_ptr<AnnotationsController> annotations;
    ReturnValue returnValue;
};

} // namespace

struct MaterialDefinition::Impl_ : Names
{
};

struct FunctionDefinition::Impl_ : Names
{
};

// The module is not consulted, so a name is accepted whether or not the module declares it.
MaterialDefinition::MaterialDefinition(const MDLModule&, const std::string& name)
    : impl_(std::make_unique<Impl_>())
{
    impl_->name = name;
}

// Defaulted here and not in the class, because unique_ptr needs the complete Impl_ to delete it.
MaterialDefinition::~MaterialDefinition() = default;
const std::string& MaterialDefinition::name() const
{
    return impl_->name;
}
// Worked out from the stored name at each call, hence returned by value, unlike the references
// into impl_ that the neighbouring accessors return.
std::string MaterialDefinition::moduleName() const
{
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
// The same answer for every name, since no module is asked.
bool MaterialDefinition::isExported() const
{
    return false;
}

FunctionDefinition::FunctionDefinition(const MDLModule&, const std::string& name)
    : impl_(std::make_unique<Impl_>())
{
    impl_->name = name;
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
    return false;
}
bool FunctionDefinition::hasDotInName() const
{
    // Searches the whole name, argument list included, so "f(::axf::x.y)" counts as well.
    return impl_->name.find('.') != std::string::npos;
}

} // namespace IRay
} // namespace Qvx
