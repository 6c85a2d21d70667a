#pragma once

// The two calls of the resource model that the texture-set presenter makes, behind a small interface so that
// tests and tools can answer them without a registry: a URL text resolved against a document's resource
// context (`ResourceUrl::fromString`) and looked up in mode 1 (`findResourceByUrl`). With no lookup installed,
// nothing is found; start-up installs `registryResourceLookup()`. Read on the GUI thread.

#include <QString>

namespace Qvx {

class AbstractResource;

class IResourceLookup
{
public:
    virtual ~IResourceLookup() = default;
    virtual AbstractResource* findResourceByUrl(const QString& url, void* resourceContext, int mode) const = 0;
};

// Not owned; null uninstalls.
void setResourceLookup(const IResourceLookup* lookup);
const IResourceLookup* resourceLookup();

// The lookup through the resource registry (ResourceUrl::fromString against the given ResourceContext, then
// the registry's findResourceByUrl), for start-up to install. Lives as long as the process.
const IResourceLookup* registryResourceLookup();

} // namespace Qvx
