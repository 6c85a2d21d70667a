#pragma once

// The context of the loaded path tracer: the library's components (database with its global scope, data
// factory, MDL factory), the stack of private scopes and the transactions every manager works in. Same
// threading as Context: the thread that drives the integration, no lock.

#include "iray/src/Context.h"
#include "ptsdk/Handle.h"
#include "ptsdk/IDatabase.h"
#include "ptsdk/IFactory.h"
#include "ptsdk/IMdlFactory.h"
#include "ptsdk/INeuray.h"

#include <memory>

namespace Qvx {
namespace IRay {

namespace IRayTools {
struct InitInfo;
}

class MDLTypeFactory;

class IRayContext : public Context
{
    Q_OBJECT

public:
    // Takes a reference to the library's main object.
    explicit IRayContext(const std::shared_ptr<IRayTools::InitInfo>& initInfo);
    ~IRayContext() override;

    bool init(std::shared_ptr<LogMgr> logMgr) override;
    bool deinit() override;
    bool onLibraryStarted() override;
    bool onLibraryStopping() override;
    // First "2017.1.4" and "4.0", then the first four comma-separated parts of the library's version text,
    // trimmed; false, with the defaults, without a library or a version text.
    bool version(std::string& version, std::string& apiVersion, std::string& third, std::string& fourth) override;

    // The newest private scope, or the global scope.
    ptsdk::Handle<ptsdk::IScope> currentScope() const;
    // A temporary child of the global scope one privacy level above it; false when the database refuses.
    bool pushScope();
    // Removes the newest private scope from the database; false when there is none.
    bool popScope();

    // Null while the library offers no MDL factory (before it starts, after it stops).
    ptsdk::Handle<ptsdk::IType_factory> createTypeFactory(ptsdk::ITransaction* transaction) const;
    ptsdk::Handle<ptsdk::IType_factory> typeFactory(ptsdk::ITransaction* transaction) const
    {
        return createTypeFactory(transaction);
    }
    ptsdk::Handle<ptsdk::IValue_factory> createValueFactory(ptsdk::ITransaction* transaction) const;
    ptsdk::Handle<ptsdk::IValue_factory> valueFactory(ptsdk::ITransaction* transaction) const
    {
        return createValueFactory(transaction);
    }
    ptsdk::Handle<ptsdk::IExpression_factory> createExpressionFactory(ptsdk::ITransaction* transaction) const;
    ptsdk::Handle<ptsdk::IExpression_factory> expressionFactory(ptsdk::ITransaction* transaction) const
    {
        return createExpressionFactory(transaction);
    }

    // A transaction of the current scope that does not count as a change.
    ptsdk::Handle<ptsdk::ITransaction> createTransaction() const;
    // Raises the time stamp and emits its signal, then opens a transaction of `scope` (the current scope when
    // null).
    ptsdk::Handle<ptsdk::ITransaction> createChangeTransaction(ptsdk::IScope* scope = nullptr);

    const ptsdk::Handle<ptsdk::INeuray>& neuray() const;
    const ptsdk::Handle<ptsdk::IDatabase>& databaseApi() const;
    const ptsdk::Handle<ptsdk::IFactory>& factory() const;
    const ptsdk::Handle<ptsdk::IMdl_factory>& mdlFactory() const;
    const ptsdk::Handle<ptsdk::IScope>& globalScope() const;
    // Made in `init`, released in `deinit`.
    const std::shared_ptr<MDLTypeFactory>& mdlTypeFactory() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The path-tracer context `context` is, or null.
IRayContext* toIRayContext(Context* context);

} // namespace IRay
} // namespace Qvx
