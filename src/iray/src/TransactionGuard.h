#pragma once

// Holds one transaction of the path tracer's database for the length of a scope and ends it exactly once:
// committed, or aborted when the owner set `abort`, also when the scope is left by an exception. Never
// copied; used by one thread.

#include "ptsdk/Handle.h"
#include "ptsdk/ITransaction.h"

namespace Qvx {
namespace IRay {

class Context;

class TransactionGuard
{
public:
    // Takes one more reference to the transaction.
    explicit TransactionGuard(const ptsdk::Handle<ptsdk::ITransaction>& transaction);
    // A transaction of the context's current scope that does not count as a change (reads, and writes nobody
    // is told about). Empty for a context that is no path-tracer context or has no scope.
    static TransactionGuard read(Context* context);
    // A transaction that counts as a change: the context's time stamp is raised and its signal emitted, then
    // the transaction is opened.
    static TransactionGuard change(Context* context);
    ~TransactionGuard();

    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Null when no transaction could be opened.
    ptsdk::ITransaction* transaction() const;
    ptsdk::ITransaction* operator->() const;
    // Ends the transaction now, as the destructor would.
    void close();

    // Set by the owner when the work failed: the transaction is then aborted instead of committed.
    bool abort = false;

private:
    ptsdk::Handle<ptsdk::ITransaction> transaction_;
};

} // namespace IRay
} // namespace Qvx
