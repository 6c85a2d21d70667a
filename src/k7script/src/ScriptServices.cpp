#include "k7script/src/ScriptServices.h"

#include <map>

namespace Qvx {

namespace {
using Registry = std::map<std::type_index, std::unique_ptr<ScriptService>>;

std::unique_ptr<Registry>& registry()
{
    static std::unique_ptr<Registry> instance;
    return instance;
}
} // namespace

void ScriptServices::create()
{
    if (!registry())
        registry() = std::make_unique<Registry>();
}

bool ScriptServices::exists()
{
    return registry() != nullptr;
}

void ScriptServices::destroy()
{
    if (!registry())
        return;
    // The registry is gone before its services are deleted: a service's destructor that looks up another
    // finds null, never a half-cleared map.
    std::unique_ptr<Registry> services = std::move(registry());
    services->clear();
}

void ScriptServices::registerService(std::type_index type, std::unique_ptr<ScriptService> service)
{
    if (!registry())
        return; // the service dies here
    std::unique_ptr<ScriptService>& slot = (*registry())[type];
    std::unique_ptr<ScriptService> previous = std::move(slot);
    slot = std::move(service);
}

ScriptService* ScriptServices::service(std::type_index type)
{
    if (!registry())
        return nullptr;
    const auto found = registry()->find(type);
    return found == registry()->end() ? nullptr : found->second.get();
}

} // namespace Qvx
