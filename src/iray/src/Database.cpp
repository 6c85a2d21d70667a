/*
 * Forms database names from a prefix, the clock and a running counter, and checks each against the
 * elements already stored. One read transaction covers the whole search.
 */
#include "iray/src/Database.h"

#include "iray/src/TransactionGuard.h"

#include <chrono>

namespace Qvx {
namespace IRay {

struct Database::Impl_
{
    Context* context;
    std::uint64_t counter = 0;
};

Database::Database(Context* context)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
}

Database::~Database() = default;

std::string Database::uniqueName(const std::string& prefix)
{
    TransactionGuard guard = TransactionGuard::read(impl_->context);
    for (;;) {
        const auto seconds
            = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        // Prefix "a" at second 1700000000 with the counter at 4 gives "a_1700000000_4". The
        // counter is not reset when the second changes, so a taken name is followed by a different
        // candidate even within the same second.
        const std::string candidate = prefix + "_" + std::to_string(seconds) + "_" + std::to_string(impl_->counter++);
        // Without a database (the library is not running) nothing can carry the name.
        if (!guard.transaction())
            return candidate;
        ptsdk::Handle<const ptsdk::IInterface> taken(guard.transaction()->access(candidate.c_str()));
        if (!taken)
            return candidate;
    }
}

} // namespace IRay
} // namespace Qvx
