#pragma once

// Made by the context when the library has started and released before it stops; used on the thread that
// drives the integration.

#include <memory>

namespace Qvx {
namespace IRay {

class Context;

class ResourceMgr
{
public:
    explicit ResourceMgr(Context* context);
    ~ResourceMgr();
    ResourceMgr(const ResourceMgr&) = delete;
    ResourceMgr& operator=(const ResourceMgr&) = delete;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
