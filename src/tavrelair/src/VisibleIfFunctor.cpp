/*
 * Connects input instances to the visibility expression language. InputInstanceBase::isVisible
 * builds a functor over its own graph and hands it, with the expression text, to the current
 * evaluator, which looks names up through exists and resolve.
 */
#include "tavrelair/src/VisibleIfFunctor.h"

#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceBase.h"
#include "tavrelair/src/OutputInvalidation.h"
#include "tavrelair/src/VisibleIf.h"

namespace TavrelAir {
namespace VisibleIf {
namespace {

// Held without ownership, so an installed evaluator must stay alive until it is replaced or reset
// with null.
Evaluator* installed = nullptr;

class LanguageEvaluator : public Evaluator
{
public:
    bool compileAndEvaluate(const string& expression, const VisibleIfFunctor& functor) override
    {
        return isVisible(expression.c_str(), functor);
    }
};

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
    const ExpressionToken token = ExpressionToken::reference(found, component);
    // The null test comes first because the description is read through the pointer. An image
    // counts as one component, so component 0 passes and component 1 sets the error.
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
    static LanguageEvaluator language;
    return installed ? installed : &language;
}

} // namespace VisibleIf

bool InputInstanceBase::isVisible() const
{
    if (desc->guiVisibleIf.empty())
        return true;
    VisibleIf::DefaultFunctor functor(this);
    return VisibleIf::Evaluator::instance()->compileAndEvaluate(desc->guiVisibleIf, functor);
}

} // namespace TavrelAir
