#pragma once

// What the preview engines and renderers read from the previews' own service: its paint engine ("DataPreview"),
// its preview meshes with their baked maps, its two environment maps and its two shaders. The service
// implements this and installs itself with setInstance for its life; until then instance() is null and the
// engines that need it make no computation (their previews keep the default icon).
//
// Threads: setInstance runs on the main thread at start-up and shut-down; the accessors read members that do not
// change after creation and may be called from the main and the preview thread; setScene runs on the preview
// thread. The engine is thread-safe for
// the calls the previews make (it renders on its own thread).
#include "datapreview/src/PreviewMesh.h"

namespace Qvx {

class AbstractResource;
class IEngineFrontEnd;
class ResourceScene;
class ResourceShader;

class IDataPreview
{
public:
    // Preview mesh shapes, as meshMaps keys.
    enum PreviewShape
    {
        PreviewShapeRounded = 1,
        PreviewShapeEdges = 2,
    };

    virtual ~IDataPreview();

    // The previews' paint engine.
    virtual IEngineFrontEnd* engine() const = 0;
    // The preview mesh of a shape; another key gives a null scene and no maps.
    virtual PreviewMesh meshMaps(int shape) const = 0;
    // The environment of material previews ("preview-material-envMap").
    virtual AbstractResource* environmentMap() const = 0;
    // The environment of mask previews ("preview-mask-envMap").
    virtual AbstractResource* maskEnvironmentMap() const = 0;
    // The shader material previews are drawn with (the chosen one, else the built-in one).
    virtual ResourceShader* shader() const = 0;
    // The built-in preview shader, which mask previews use whatever is chosen.
    virtual ResourceShader* defaultShader() const = 0;
    // Makes the engine paint on `scene`, with the collision and particle meshes strokes are placed with. The
    // default hands the scene alone, on which strokes seen in 3D find no surface. Called on the preview thread.
    virtual void setScene(ResourceScene* scene);

    // The installed service; null before it is created and after it is gone.
    static IDataPreview* instance();
    // Null uninstalls.
    static void setInstance(IDataPreview* preview);
};

} // namespace Qvx
