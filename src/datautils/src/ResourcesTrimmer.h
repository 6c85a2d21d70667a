#pragma once

// "Clean project": marks outdated, and unloads, every resource of the project's resource context that no
// resource-URL member of the project's documents reaches, so that the next save leaves its file out. Only
// images, shaders, particle effects, procedural packages and export presets are trimmed, by exact class; a
// procedural package is kept as soon as one of its graphs is referenced. Nothing is deleted or unregistered.
//
// Built, given its roots, run once and destroyed by the clean command on the GUI thread. Loaded resources are
// unloaded under their write lock, which waits for the loading and preview threads to let go.

#include "data/src/Object.h"

#include <QStringList>
#include <memory>

namespace Qvx {

class ResourceContext;

class ResourcesTrimmer
{
public:
    explicit ResourcesTrimmer(ResourceContext* context);
    ~ResourcesTrimmer();
    ResourcesTrimmer(const ResourcesTrimmer&) = delete;
    ResourcesTrimmer& operator=(const ResourcesTrimmer&) = delete;

    // The root object of one document of the project.
    void addRoot(const Object& root);
    // The number of resources marked outdated.
    int trim();

    // The class names that can be trimmed; subclasses of them are not.
    static const QStringList& trimmableClassNames();

private:
    struct Impl_;
    std::unique_ptr<Impl_> d;
};

} // namespace Qvx
