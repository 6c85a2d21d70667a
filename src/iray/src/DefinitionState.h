#pragma once

// What a material and a function definition keep (see Definition): made once when the definition is built,
// never changed afterwards.

#include "iray/src/Definition.h"

namespace Qvx {
namespace IRay {

class MDLModule;

namespace detail {

struct DefinitionState
{
    // Parameters first, then the definition's own annotations and the return value's, as they are made.
    DefinitionState(const MDLModule& module, const std::string& name);
    // Removes the definition's element from the database in a change transaction.
    ~DefinitionState();
    DefinitionState(const DefinitionState&) = delete;
    DefinitionState& operator=(const DefinitionState&) = delete;

    Context* context = nullptr;
    std::string name;
    std::shared_ptr<AnnotationsController> annotations;
    std::shared_ptr<AnnotationsController> returnAnnotations;
    std::shared_ptr<ParametersController> parameters;
    ReturnValue returnValue;
};

} // namespace detail
} // namespace IRay
} // namespace Qvx
