/*
 * Holds the library's interfaces for the rest of the integration and hands out scopes,
 * transactions and MDL factories made from them. The interfaces arrive in stages: the library
 * handle at construction, the general factory in init(), and the database, MDL factory and global
 * scope in onLibraryStarted(). Stopping and deinit() release them in the reverse stages. New
 * transactions are opened in the top scope of a stack, or in the global scope when the stack is
 * empty, so none can be created before the library has started.
 */
#include "iray/src/IRayContext.h"

#include "iray/src/FileUtils.h"
#include "iray/src/InitInfo.h"
#include "iray/src/MDLTypeFactory.h"

#include <vector>

namespace Qvx {
namespace IRay {

struct IRayContext::Impl_
{
    ptsdk::Handle<ptsdk::INeuray> neuray;
    ptsdk::Handle<ptsdk::IDatabase> databaseApi;
    ptsdk::Handle<ptsdk::IFactory> factory;
    ptsdk::Handle<ptsdk::IMdl_factory> mdlFactory;
    ptsdk::Handle<ptsdk::IScope> globalScope;
    std::shared_ptr<MDLTypeFactory> mdlTypeFactory;
    // Stack of pushed scopes, the current one last; the global scope is never in it.
    std::vector<ptsdk::Handle<ptsdk::IScope>> scopes;

    template <class T> ptsdk::Handle<T> component() const
    {
        return neuray ? ptsdk::Handle<T>(neuray->get_api_component<T>()) : ptsdk::Handle<T>();
    }
};

IRayContext::IRayContext(const std::shared_ptr<IRayTools::InitInfo>& initInfo)
    : impl_(std::make_unique<Impl_>())
{
    if (initInfo)
        impl_->neuray = initInfo->neuray;
}

IRayContext::~IRayContext()
{
    // Scope handles are let go without removing the scopes: the library may already be gone.
    impl_->scopes.clear();
    impl_->globalScope.reset();
    impl_->mdlFactory.reset();
    impl_->factory.reset();
    impl_->databaseApi.reset();
    // The library handle goes last, after the interfaces obtained from it.
    impl_->neuray.reset();
}

bool IRayContext::init(std::shared_ptr<LogMgr> logMgr)
{
    // Fetched before the base class initializes, so factory() already answers during that step.
    // The MDL type factory follows afterwards, even when the base reports failure, and is not yet
    // available to it.
    impl_->factory = impl_->component<ptsdk::IFactory>();
    const bool result = Context::init(std::move(logMgr));
    impl_->mdlTypeFactory = std::make_shared<MDLTypeFactory>(this);
    return result;
}

bool IRayContext::deinit()
{
    const bool result = Context::deinit();
    impl_->mdlTypeFactory.reset();
    impl_->factory.reset();
    return result;
}

bool IRayContext::onLibraryStarted()
{
    // The database interfaces are set before the base class runs its own start step, so whatever
    // that step creates can already open transactions.
    impl_->databaseApi = impl_->component<ptsdk::IDatabase>();
    impl_->mdlFactory = impl_->component<ptsdk::IMdl_factory>();
    impl_->globalScope.reset();
    if (impl_->databaseApi)
        impl_->globalScope = impl_->databaseApi->get_global_scope();
    return Context::onLibraryStarted();
}

bool IRayContext::onLibraryStopping()
{
    // Scopes are removed while the database handle is still set, since popScope() needs it to
    // remove them from the database. Each pass shortens the stack by one, so the loop ends.
    while (popScope()) { }
    const bool result = Context::onLibraryStopping();
    impl_->databaseApi.reset();
    impl_->mdlFactory.reset();
    impl_->globalScope.reset();
    return result;
}

bool IRayContext::version(std::string& version, std::string& apiVersion, std::string& third, std::string& fourth)
{
    // Fallback values, kept when the library gives no text and for any piece its text lacks.
    version = "2017.1.4";
    apiVersion = "4.0";
    if (!impl_->neuray)
        return false;
    const char* text = impl_->neuray->get_version();
    if (text == nullptr)
        return false;
    std::string* const targets[] = { &version, &apiVersion, &third, &fourth };
    // The text is read as up to four comma-separated pieces: "1.2, 3.4" sets version to "1.2" and
    // apiVersion to "3.4" and leaves third and fourth as the caller passed them. Pieces past the
    // fourth are dropped.
    const std::vector<std::string> parts = splitString(text, ',', false);
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i)
        *targets[i] = trimBlanks(parts[i]);
    return true;
}

ptsdk::Handle<ptsdk::IScope> IRayContext::currentScope() const
{
    return impl_->scopes.empty() ? impl_->globalScope : impl_->scopes.back();
}

bool IRayContext::pushScope()
{
    if (!impl_->databaseApi || !impl_->globalScope)
        return false;
    // The parent is the global scope, not the current one, so pushed scopes are siblings: with a
    // global privacy level of 0, the first and the second push both create a scope of level 1.
    ptsdk::Handle<ptsdk::IScope> scope(impl_->databaseApi->create_scope(
        impl_->globalScope.get(), ptsdk::Uint8(impl_->globalScope->get_privacy_level() + 1), true));
    if (!scope)
        return false;
    impl_->scopes.push_back(std::move(scope));
    return true;
}

bool IRayContext::popScope()
{
    if (impl_->scopes.empty())
        return false;
    // Moved out before the stack shrinks, so the handle is still alive when its id is needed for
    // the removal. The stack loses the entry even without a database.
    ptsdk::Handle<ptsdk::IScope> scope = std::move(impl_->scopes.back());
    impl_->scopes.pop_back();
    if (impl_->databaseApi)
        impl_->databaseApi->remove_scope(scope->get_id());
    return true;
}

ptsdk::Handle<ptsdk::IType_factory> IRayContext::createTypeFactory(ptsdk::ITransaction* transaction) const
{
    return impl_->mdlFactory ? ptsdk::Handle<ptsdk::IType_factory>(impl_->mdlFactory->create_type_factory(transaction))
                             : ptsdk::Handle<ptsdk::IType_factory>();
}

ptsdk::Handle<ptsdk::IValue_factory> IRayContext::createValueFactory(ptsdk::ITransaction* transaction) const
{
    return impl_->mdlFactory
        ? ptsdk::Handle<ptsdk::IValue_factory>(impl_->mdlFactory->create_value_factory(transaction))
        : ptsdk::Handle<ptsdk::IValue_factory>();
}

ptsdk::Handle<ptsdk::IExpression_factory> IRayContext::createExpressionFactory(ptsdk::ITransaction* transaction) const
{
    return impl_->mdlFactory
        ? ptsdk::Handle<ptsdk::IExpression_factory>(impl_->mdlFactory->create_expression_factory(transaction))
        : ptsdk::Handle<ptsdk::IExpression_factory>();
}

ptsdk::Handle<ptsdk::ITransaction> IRayContext::createTransaction() const
{
    // Null before the library has started and after it has stopped, in which case the caller gets
    // an empty transaction handle.
    const ptsdk::Handle<ptsdk::IScope> scope = currentScope();
    return scope ? ptsdk::Handle<ptsdk::ITransaction>(scope->create_transaction())
                 : ptsdk::Handle<ptsdk::ITransaction>();
}

ptsdk::Handle<ptsdk::ITransaction> IRayContext::createChangeTransaction(ptsdk::IScope* scope)
{
    // Counted before the transaction is requested, so a request that yields no transaction counts
    // as a change too. An explicit scope bypasses the scope stack.
    countChange();
    if (scope != nullptr)
        return ptsdk::Handle<ptsdk::ITransaction>(scope->create_transaction());
    return createTransaction();
}

const ptsdk::Handle<ptsdk::INeuray>& IRayContext::neuray() const
{
    return impl_->neuray;
}

const ptsdk::Handle<ptsdk::IDatabase>& IRayContext::databaseApi() const
{
    return impl_->databaseApi;
}

const ptsdk::Handle<ptsdk::IFactory>& IRayContext::factory() const
{
    return impl_->factory;
}

const std::shared_ptr<MDLTypeFactory>& IRayContext::mdlTypeFactory() const
{
    return impl_->mdlTypeFactory;
}

const ptsdk::Handle<ptsdk::IMdl_factory>& IRayContext::mdlFactory() const
{
    return impl_->mdlFactory;
}

const ptsdk::Handle<ptsdk::IScope>& IRayContext::globalScope() const
{
    return impl_->globalScope;
}

IRayContext* toIRayContext(Context* context)
{
    // Gives null both for a null context and for one of another class, so callers need a single
    // check.
    return dynamic_cast<IRayContext*>(context);
}

} // namespace IRay
} // namespace Qvx
