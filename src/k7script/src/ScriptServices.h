#pragma once

// The registry of script services: one owned service per type, from `create` to `destroy`. Before and after,
// there is no registry: `service` yields null and a registered service is deleted at once, so a script call
// that arrives while plug-ins unload at shut-down finds nothing instead of a dangling service.
//
// Main thread only (plug-in scripts run there); nothing is locked.

#include "k7script/src/ScriptService.h"

#include <memory>
#include <typeindex>

namespace Qvx {

class ScriptServices
{
public:
    ScriptServices() = delete;

    // Does nothing when the registry exists.
    static void create();
    static bool exists();
    // Deletes every service, then the registry.
    static void destroy();

    // Takes ownership; a service already stored under T is deleted and replaced.
    template <class T> static void registerService(std::unique_ptr<T> service)
    {
        registerService(std::type_index(typeid(T)), std::unique_ptr<ScriptService>(std::move(service)));
    }

    // The service stored under T; null when there is none or no registry.
    template <class T> static T* service() { return static_cast<T*>(service(std::type_index(typeid(T)))); }

private:
    static void registerService(std::type_index type, std::unique_ptr<ScriptService> service);
    static ScriptService* service(std::type_index type);
};

} // namespace Qvx
