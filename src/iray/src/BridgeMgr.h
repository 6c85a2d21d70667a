#pragma once

// Made by the context when the library has started and released before it stops; used on the thread that
// drives the integration.

#include <memory>

namespace Qvx {
namespace IRay {

class Context;

class BridgeMgr
{
public:
    explicit BridgeMgr(Context* context);
    ~BridgeMgr();
    BridgeMgr(const BridgeMgr&) = delete;
    BridgeMgr& operator=(const BridgeMgr&) = delete;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
