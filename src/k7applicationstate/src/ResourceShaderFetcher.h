#pragma once

#include "data/src/Object.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <cstdint>

class QObject;
class QUndoStack;
class QWidget;

namespace Qvx {

// How the rest of the application reaches the viewer's shader instances (the "shaders" list of the viewer
// settings) and the viewport's environment map without knowing the viewer. The paint viewer implements it and
// registers it with the application state (`K7AppState::setResourceShaderFetcher`); callers must accept that
// none is registered. An index is a position in the instances list. GUI thread.
class ResourceShaderFetcher
{
public:
    virtual ~ResourceShaderFetcher() = default;

    virtual QString shaderLabel(int index) const = 0;
    virtual QString shaderUrl(int index) const = 0;
    // An `ITweaksDelegate`; not owned by the caller.
    virtual QObject* tweaksDelegate(int index) const = 0;
    virtual QUndoStack* shaderUndoStack(int index) const = 0;
    virtual Object shaderData(int index) const = 0;
    virtual uint64_t shaderCount() const = 0;
    // Applies a shader-definitions description ("shaders", "texturesets", "format") to the project.
    virtual void importDefinitions(const QVariant& definitions) = 0;
    // The shader-definitions description of the project's instances: a map with "format" ({"version": "1.0"}),
    // "shaders" (one entry per instance) and "texturesets" (scene material name -> {"shader": instance name}).
    virtual QVariant definitions() const = 0;
    virtual void setShaderParametersWidget(QWidget* widget) = 0;
    virtual void setShaderResource(int index, QObject* resource) = 0;
    virtual void setEnvironmentResource(QObject* resource) = 0;
    virtual QUrl environmentUrl() const = 0;

    // The shader-instances import of the map exporter.
    void importInstances(const QVariant& definitions) { importDefinitions(definitions); }
};

} // namespace Qvx
