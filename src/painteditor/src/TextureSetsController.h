#pragma once

// Creates, copies and removes shader instances on request, keeping three things in step: the instances
// ("shaders" of the display settings' material mode), the path-tracer materials at the same indexes ("mdls"
// of the path-tracer settings, when there is a path tracer) and every texture set's "shaderId". Besides its
// three slots it applies the generic edit requests of the data views connected to it, as every DataController.
//
// The paint editor makes one over the application's undo stack for the texture-set list; the display-settings
// dock makes one without undo stack for the imports. A removal is one undo step "Remove shader instance"
// holding the instance, its path-tracer material and the re-indexing, so that undoing it puts all three back.
//
// Main thread only.
#include "dataviews/src/DataController.h"
#include "utils/src/ValueTypes.h"

#include <QString>
#include <QVariantMap>

namespace Qvx {

class AbstractResource;
class IRayService_;
class ResourceShader;
class ResourceUrl;
class ViewerSettings;

class TextureSetsController : public DataController
{
    Q_OBJECT

public:
    explicit TextureSetsController(QUndoStack* stack, QObject* parent = nullptr);
    ~TextureSetsController() override;

    // The shader resource named `text`: by resource URL first, else the first shader resource whose name or
    // label is the text and that is not outdated, else the first outdated one; null for none.
    static ResourceShader* findShaderResource(const QString& text);
    // The shader resources of the URL's name and version in any context: the last one in the URL's own
    // context, else the first; null for none.
    static ResourceShader* findShaderResourceByUrl(const ResourceUrl& url);

public slots:
    // A new instance (and path-tracer material) from a definition whose "shader" names a shader resource; the
    // definition's values merged into it. Nothing when no resource is named. Not undoable.
    void on_create_shader_requested(
        Qvx::ViewerSettings* viewerSettings, Qvx::IRayService_* irayService, QVariantMap shaderDefinition);
    // A copy of the instance and of its path-tracer material, appended. Not undoable. This and the removal do
    // nothing without a dock.
    void on_copy_shader_requested(
        Qvx::ViewerSettings* viewerSettings, Qvx::IRayService_* irayService, QVXUInt64 shaderId);
    // Removes the instance and its path-tracer material: texture sets of that instance move to the one before
    // it (0 stays 0), those of later instances follow their instance. Listeners of the document hear of the
    // new indexes once both lists are short. Data exceptions reach the caller.
    void on_remove_shader_requested(
        Qvx::ViewerSettings* viewerSettings, Qvx::IRayService_* irayService, QVXUInt64 shaderId);
};

} // namespace Qvx
