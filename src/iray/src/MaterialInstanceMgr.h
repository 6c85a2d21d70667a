#pragma once

// The material instances of the integration, by key. Made by the context when the library has started and
// released before it stops; used on the thread that drives the integration.

#include <memory>

namespace Qvx {
namespace IRay {

class Context;

class MaterialInstanceMgr
{
public:
    explicit MaterialInstanceMgr(Context* context);
    ~MaterialInstanceMgr();
    MaterialInstanceMgr(const MaterialInstanceMgr&) = delete;
    MaterialInstanceMgr& operator=(const MaterialInstanceMgr&) = delete;

private:
    class Impl_;
    Context* context_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
