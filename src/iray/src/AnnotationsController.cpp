#include "iray/src/AnnotationsController.h"

namespace Qvx {
namespace IRay {

struct AnnotationsController::Impl_
{
    Context* context = nullptr;
    Kind kind = DefinitionBlock;
    std::string elementName;
    std::string parameterName;
};

AnnotationsController::AnnotationsController(
    Context* context, Kind kind, std::string elementName, std::string parameterName)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    impl_->kind = kind;
    impl_->elementName = std::move(elementName);
    impl_->parameterName = std::move(parameterName);
}

AnnotationsController::~AnnotationsController() = default;

AnnotationsController::SPtr AnnotationsController::createForDefinition(Context* context, const std::string& elementName)
{
    return create(context, DefinitionBlock, elementName, std::string());
}

AnnotationsController::SPtr AnnotationsController::createForReturn(Context* context, const std::string& elementName)
{
    return create(context, ReturnBlock, elementName, std::string());
}

AnnotationsController::SPtr AnnotationsController::createForParameter(
    Context* context, const std::string& elementName, const std::string& parameterName)
{
    return create(context, ParameterBlock, elementName, parameterName);
}

Context* AnnotationsController::context() const
{
    return impl_->context;
}

AnnotationsController::Kind AnnotationsController::kind() const
{
    return impl_->kind;
}

const std::string& AnnotationsController::elementName() const
{
    return impl_->elementName;
}

const std::string& AnnotationsController::parameterName() const
{
    return impl_->parameterName;
}

} // namespace IRay
} // namespace Qvx
