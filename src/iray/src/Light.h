#pragma once

// One light element of the path tracer's database: its emitting material and its matte and shadow flags.
// Made for a name, it creates and stores the element when there is none. Used on the thread that owns the
// renderer context; no lock.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;

class Light
{
public:
    Light(Context* context, const std::string& name);
    ~Light();
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    // Creates and stores the element again; false when the name is taken or the store fails.
    bool recreate();
    bool exists() const;

    // Points "material" at the instance's database element (any type with `name()`, the material instances
    // of the scene); the instance is kept while it is the light's material. False, with the reason in the
    // log, when the reference is refused.
    template <class Instance> bool setMaterial(const std::shared_ptr<Instance>& instance)
    {
        return instance && setMaterial(std::shared_ptr<const void>(instance), instance->name());
    }
    // The instance last set, or null.
    template <class Instance> std::shared_ptr<Instance> material() const
    {
        return std::static_pointer_cast<Instance>(std::const_pointer_cast<void>(materialHolder()));
    }

    // Written even when they cannot be: the transaction is committed unchanged then.
    void setMatte(bool value);
    void setShadowCast(bool value);

private:
    bool setMaterial(std::shared_ptr<const void> instance, const std::string& elementName);
    std::shared_ptr<const void> materialHolder() const;

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
