#include "iray/src/DefinitionState.h"

#include "iray/src/AnnotationsController.h"
#include "iray/src/MDLModule.h"
#include "iray/src/ParametersController.h"
#include "iray/src/TransactionGuard.h"

namespace Qvx {
namespace IRay {
namespace detail {

DefinitionState::DefinitionState(const MDLModule& module, const std::string& name)
    : context(module.context())
    , name(name)
{
    parameters = ParametersController::create(context, name);
    annotations = AnnotationsController::createForDefinition(context, name);
    returnAnnotations = AnnotationsController::createForReturn(context, name);
    returnValue.annotations = returnAnnotations;
}

DefinitionState::~DefinitionState()
{
    // The library keeps an element its module still lists until the module goes, so a short-lived definition
    // object never pulls a definition from under its module.
    TransactionGuard guard = TransactionGuard::change(context);
    if (guard.transaction())
        guard->remove(name.c_str());
}

} // namespace detail
} // namespace IRay
} // namespace Qvx
