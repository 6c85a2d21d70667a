#pragma once

// The root of the integration's MDL types. A type is never changed once built, so one object is shared
// freely by values, other types and module indexes, on any thread; nothing in it is locked.

#include <cstdint>
#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class Data;

class Type
{
public:
    using SPtr = std::shared_ptr<Type>;

    // Modifier bits as the renderer numbers them.
    static constexpr int uniformModifier = 2;
    static constexpr int varyingModifier = 4;

    Type(std::string name, int modifiers);
    virtual ~Type();
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    // The database form of the MDL name ("mdl::float3"); modifiers never show in it.
    const std::string& name() const;
    int modifiers() const;

    // A new type of the same kind and content with exactly these modifiers; component types stay shared.
    virtual SPtr withModifiers(Context* context, int modifiers) const = 0;
    // The default value of the kind; `self` is this very type, which most kinds' values keep.
    virtual std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const = 0;

private:
    const std::string name_;
    const int modifiers_;
};

// The level of the types that MDL declares; kinds are told apart by downcasts.
class MDLType : public Type
{
public:
    using Type::Type;
};

} // namespace IRay
} // namespace Qvx
