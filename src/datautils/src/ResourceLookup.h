#pragma once

// The two calls of the resource model that the presenters make, behind a small interface of this module until
// the resource model is linked in: a URL text resolved against a document's resource context
// (`ResourceUrl::fromString`) and looked up in mode 1 (`findResourceByUrl`). With no lookup installed, nothing
// is found. Installed once at start-up, read on the GUI thread.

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

} // namespace Qvx
