/*
 * Gets a transaction from the context and ends it in close(), which the destructor calls as well.
 * A guard without a transaction is valid and does nothing at its end.
 */
#include "iray/src/TransactionGuard.h"

#include "iray/src/IRayContext.h"

namespace Qvx {
namespace IRay {

TransactionGuard::TransactionGuard(const ptsdk::Handle<ptsdk::ITransaction>& transaction)
    : transaction_(transaction)
{
}

TransactionGuard TransactionGuard::read(Context* context)
{
    IRayContext* iray = toIRayContext(context);
    // Returned without a copy or move, both unavailable here: the guard is built directly in the
    // caller's variable, which C++17 guarantees.
    return TransactionGuard(iray != nullptr ? iray->createTransaction() : ptsdk::Handle<ptsdk::ITransaction>());
}

TransactionGuard TransactionGuard::change(Context* context)
{
    IRayContext* iray = toIRayContext(context);
    return TransactionGuard(iray != nullptr ? iray->createChangeTransaction() : ptsdk::Handle<ptsdk::ITransaction>());
}

TransactionGuard::~TransactionGuard()
{
    close();
}

ptsdk::ITransaction* TransactionGuard::transaction() const
{
    return transaction_.get();
}

ptsdk::ITransaction* TransactionGuard::operator->() const
{
    return transaction_.get();
}

void TransactionGuard::close()
{
    if (!transaction_)
        return;
    if (abort)
        transaction_->abort();
    else
        transaction_->commit();
    // Emptying the handle makes a second close() return at once.
    transaction_.reset();
}

} // namespace IRay
} // namespace Qvx
