#pragma once

// Finds MDL types by database name in the type index of their module and registers new ones there; the
// module indexes are the only store. Made by the context in `init`; used on the thread that drives the
// integration.

#include "iray/src/Type.h"

#include <memory>
#include <string>

namespace ptsdk {
class IType;
}

namespace Qvx {
namespace IRay {

class Context;

class TypeMgr
{
public:
    explicit TypeMgr(Context* context);
    virtual ~TypeMgr();
    TypeMgr(const TypeMgr&) = delete;
    TypeMgr& operator=(const TypeMgr&) = delete;

    // The type registered in its module, else an array type made from the name (not registered); null,
    // logged as "Type not found '…'", otherwise.
    Type::SPtr getType(const std::string& name) const;
    // The given type, filed in its module unless the module holds one of that name already; null without a
    // type or a module.
    Type::SPtr registerType(const Type::SPtr& type) const;

    // Other names of the same operations.
    Type::SPtr type(const std::string& name) const { return getType(name); }
    Type::SPtr typeFromRendererType(const ptsdk::IType* type) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
