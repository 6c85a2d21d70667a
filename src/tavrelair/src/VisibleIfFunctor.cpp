#include "tavrelair/src/VisibleIfFunctor.h"

#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceBase.h"
#include "tavrelair/src/OutputInvalidation.h"

namespace TavrelAir {
namespace VisibleIf {
namespace {

Evaluator* installed = nullptr;

// Components an expression may read of an input: scalars, images and texts have one.
int readableComponents(std::int32_t type)
{
    const int count = componentCount(type);
    return count > 0 ? count : 1;
}

} // namespace

bool DefaultFunctor::exists(const string& name) const
{
    return input_->parentGraph && input_->parentGraph->inputByIdentifier(name);
}

ExpressionToken DefaultFunctor::resolve(const string& name, int component, bool& error) const
{
    error = false;
    InputInstanceBase* found = input_->parentGraph ? input_->parentGraph->inputByIdentifier(name) : nullptr;
    ExpressionToken token;
    token.kind = ExpressionToken::InputReference;
    token.code = ExpressionToken::firstComponentCode + component;
    std::memcpy(token.payload, &found, sizeof found);
    if (!found || readableComponents(found->desc->type) < component + 1)
        error = true;
    return token;
}

void Evaluator::setInstance(Evaluator* evaluator)
{
    installed = evaluator;
}

Evaluator* Evaluator::instance()
{
    return installed;
}

} // namespace VisibleIf

bool InputInstanceBase::isVisible() const
{
    if (desc->guiVisibleIf.empty())
        return true;
    VisibleIf::Evaluator* evaluator = VisibleIf::Evaluator::instance();
    if (!evaluator)
        return true;
    VisibleIf::DefaultFunctor functor(this);
    return evaluator->compileAndEvaluate(desc->guiVisibleIf, functor);
}

} // namespace TavrelAir
