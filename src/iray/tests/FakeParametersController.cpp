// A parameter list that reads and writes one argument or default at a time straight from its element, until
// the parameters are listed with their types and annotations. Linked into the integration's tests.

#include "iray/src/ExpressionConversion.h"
#include "iray/src/ParametersController.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

namespace Qvx {
namespace IRay {

namespace {

// The argument of an instance or a call, or the default of a definition (`defaults` or not).
std::shared_ptr<Data> read(Context* context, const std::string& element, const std::string& name, bool defaults)
{
    // Declared first so that it outlives the handles below, which are released in reverse order
    // before the transaction ends.
    const TransactionGuard guard = TransactionGuard::read(context);
    if (!guard.transaction())
        return nullptr;
    ptsdk::Handle<const ptsdk::IInterface> found(guard->access(element.c_str()));
    ptsdk::Handle<const ptsdk::IExpression_list> list;
    // An instance or call offers both lists. For arguments, its own list is taken; for defaults,
    // `found` is redirected to its definition, and the next block reads the list there. An element
    // that is itself a definition skips this block, so it gives its defaults whichever of the two
    // was asked for.
    if (const auto use = found.get_interface<const ptsdk::IDefinition_use>()) {
        if (!defaults)
            list = ptsdk::Handle<const ptsdk::IExpression_list>(use->get_arguments());
        else
            found = ptsdk::Handle<const ptsdk::IInterface>(guard->access(use->get_definition()));
    }
    if (const auto definition = found.get_interface<const ptsdk::IDefinition>())
        list = ptsdk::Handle<const ptsdk::IExpression_list>(definition->get_defaults());
    // No element, no list and no such parameter all end in a null expression, which converts to
    // null.
    const ptsdk::Handle<const ptsdk::IExpression> expression(list ? list->get_expression(name.c_str()) : nullptr);
    return dataFromExpression(context, expression.get());
}

} // namespace

// The context is borrowed and never deleted here.
struct ParametersController::Impl_
{
    Context* context = nullptr;
    std::string elementName;
};

ParametersController::ParametersController()
    : impl_(std::make_unique<Impl_>())
{
}

ParametersController::~ParametersController() = default;

// Only stores the name without looking it up, so a controller can be made before its element
// exists.
ParametersController::SPtr ParametersController::create(Context* context, const std::string& elementName)
{
    SPtr made(new ParametersController());
    made->impl_->context = context;
    made->impl_->elementName = elementName;
    return made;
}

// Returns false and leaves `value` untouched when nothing is found; argument() below keeps the
// same rule.
bool ParametersController::defaultValue(const std::string& name, std::shared_ptr<Data>& value) const
{
    std::shared_ptr<Data> found = read(impl_->context, impl_->elementName, name, true);
    if (!found)
        return false;
    value = std::move(found);
    return true;
}

bool ParametersController::argument(const std::string& name, std::shared_ptr<Data>& value) const
{
    std::shared_ptr<Data> found = read(impl_->context, impl_->elementName, name, false);
    if (!found)
        return false;
    value = std::move(found);
    return true;
}

// The index is ignored: the argument is found by name alone.
bool ParametersController::setArgument(const std::string& name, const std::shared_ptr<Data>& value, int)
{
    TransactionGuard guard = TransactionGuard::change(impl_->context);
    if (!guard.transaction())
        return false;
    const ptsdk::Handle<ptsdk::IDefinition_use> use(guard->edit<ptsdk::IDefinition_use>(impl_->elementName.c_str()));
    const ptsdk::Handle<ptsdk::IExpression> expression(expressionFromData(impl_->context, guard.transaction(), value));
    // The order matters: set_argument is reached only with both an element and a converted
    // expression, and 0 is its result for success.
    const bool set = use && expression && use->set_argument(name.c_str(), expression.get()) == 0;
    // Anything short of success discards the transaction. The flag is read when the guard goes,
    // after the handles have been released.
    guard.abort = !set;
    return set;
}

} // namespace IRay
} // namespace Qvx
