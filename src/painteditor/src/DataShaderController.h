#pragma once

// The shader panel's controller: beside the generic edits of a DataController, choosing the shader of a
// shader instance and restoring the defaults of its parameters. The URL and the tweaks change through the
// controller's modifier (one undo step inside the panel's macro); the path-tracer material of the instance
// follows the shader at once and is not undoable.
//
// GUI thread only.
#include "dataviews/src/DataController.h"

namespace Qvx {

class ResourceShader;

// The path-tracer material an instance gets when its shader names none.
extern const char* const DefaultMdlMaterial;

class DataShaderController : public DataController
{
    Q_OBJECT

public:
    explicit DataShaderController(QUndoStack* undoStack, QObject* parent = nullptr);

public slots:
    // A shader already used keeps the instance as it is (no step); the material data is reset either way.
    // A DataException leaves the slot: the panel logs it and closes its macro.
    void on_set_shader_requested(Object shaderData, Object mdlData, ResourceShader* resourceShader);
    // Every tweak back to its declared default; nothing when the instance's shader is not found.
    void on_reset_shader_data_requested(Object shaderData);
};

// The "mdl" value of the shader's metadata, else DefaultMdlMaterial. The caller holds a read lock.
std::string mdlMaterialOf(ResourceShader& shader);

} // namespace Qvx
