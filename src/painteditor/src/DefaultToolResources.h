#pragma once

// The three resources new tool actions and particle emitters start from: a particle emitter effect, a
// particle receiver effect and the brush shape (a procedural graph). They live in the resource context "tool"
// for as long as the tool selector's holder lives. GUI thread only.

#include "resources/src/AbstractResource.h"
#include "resources/src/Owner.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

namespace Qvx {

class ResourceContext;
class ResourceTavrel;

// Makes a particle-effect resource (name, URL, context), or null when the file is no valid effect. Until the
// particle service installs one, every effect is null: the emitters then start without a default.
using ParticleResourceFactory = std::function<AbstractResource*(const QString&, const QUrl&, ResourceContext*)>;
void setParticleResourceFactory(ParticleResourceFactory factory);

// Registers the paint editor's Qt resources (the brush shape "qt:///shape.tvar" among them); start-up calls it
// with the other modules' bundles. Registering again changes nothing.
void initPaintEditorResources();

// Owns the default resources and the context "tool". Building it sets the three defaults below; destroying
// it clears them first, then releases each resource (waiting for its users) and removes the context.
class DefaultToolResources
{
public:
    DefaultToolResources();
    ~DefaultToolResources();
    DefaultToolResources(const DefaultToolResources&) = delete;
    DefaultToolResources& operator=(const DefaultToolResources&) = delete;

    ResourceContext* context() const;

private:
    // Made by the particle factory, given its usage and owned; null when there is none.
    AbstractResource* addParticles(const QString& name, const QString& url, AbstractResource::Usage usage);

    ResourceContext* context_ = nullptr;
    // In creation order: emitter, receiver, shape package.
    std::vector<Owner<AbstractResource>> owners_;
};

// The defaults while a holder lives, else null (also when a file could not be loaded).
AbstractResource* defaultEmitter();
AbstractResource* defaultReceiver();
// The shape package's graph named "shape/shape" in any case.
ResourceTavrel* defaultShape();

} // namespace Qvx
