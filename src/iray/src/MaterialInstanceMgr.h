#pragma once

// The material instances of the integration, by key. Made by the context when the library has started and
// released before it stops; used on the thread that drives the integration.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class Definition;
class MaterialInstanceProxy;

class MaterialInstanceMgr
{
public:
    explicit MaterialInstanceMgr(Context* context);
    ~MaterialInstanceMgr();
    MaterialInstanceMgr(const MaterialInstanceMgr&) = delete;
    MaterialInstanceMgr& operator=(const MaterialInstanceMgr&) = delete;

    // The proxy registered under the key when its instance was made from a definition of the same name;
    // otherwise a new instance of the definition, under a unique "material_instance" name, put into the
    // registered proxy or a new one registered under the key. Null when no instance can be made.
    std::shared_ptr<MaterialInstanceProxy> proxy(const std::string& key, const std::shared_ptr<Definition>& definition);

private:
    class Impl_;
    Context* context_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
