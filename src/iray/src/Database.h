#pragma once

// The single source of names for the elements the integration stores in the path tracer's database. Made by
// the context first in `init`; one thread at a time uses it (no lock of its own).

#include <cstdint>
#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;

class Database
{
public:
    explicit Database(Context* context);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "<prefix>_<seconds since 1970>_<counter>", the first such name no element visible in the current scope
    // carries; the counter grows with every candidate formed.
    std::string uniqueName(const std::string& prefix);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
