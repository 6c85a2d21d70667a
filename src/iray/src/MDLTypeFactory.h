#pragma once

// Turns the library's MDL types into the integration's, kind by kind, registering each through the type
// manager; also makes array types from names such as "mdl::float[3]". Made by the context in `init`; used on
// the thread that drives the integration.

#include "iray/src/Type.h"

#include <memory>
#include <string>

namespace ptsdk {
class IType;
}

namespace Qvx {
namespace IRay {

class Context;
class IRayContext;

class MDLTypeFactory
{
public:
    explicit MDLTypeFactory(IRayContext* context);
    ~MDLTypeFactory();
    MDLTypeFactory(const MDLTypeFactory&) = delete;
    MDLTypeFactory& operator=(const MDLTypeFactory&) = delete;

    // Null for a kind or texture shape it does not know, a component type it cannot make, or a type no
    // module takes.
    Type::SPtr createType(const ptsdk::IType* type) const;
    // An unregistered array over the named element type: "[3]" immediate, any other size text deferred with
    // an empty symbol; null for another name, an unknown element or a size beyond 32 bits.
    Type::SPtr createArrayType(const std::string& name) const;
    // The renderer's predefined struct (or enum) of that id in the context's current scope, converted; the
    // object registered under its name. Null without a renderer or for an id it does not predefine.
    static Type::SPtr predefinedType(Context* context, bool structure, std::int32_t id);

private:
    IRayContext* context_;
};

// The renderer's modifier bits as the integration keeps them: uniform (2) and varying (4), nothing else.
int modifiersFromSdk(std::uint32_t modifiers);

} // namespace IRay
} // namespace Qvx
