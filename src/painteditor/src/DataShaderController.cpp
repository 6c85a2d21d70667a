/*
 * Applies a chosen shader to a shader instance and restores its parameter defaults. Choosing
 * writes the URL and updates the tweaks through the controller's modifier, then writes the
 * matching path-tracer material through a separate modifier without an undo stack. Resetting finds
 * the shader again from the stored URL and creates its tweaks anew. Both slots hold a read lock on
 * the shader while they use it.
 */
#include "painteditor/src/DataShaderController.h"

#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "painteditor/src/IRayService.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shadertweaks/src/TweaksCreation.h"

namespace Qvx {

const char* const DefaultMdlMaterial
    = "mdl::qvx::materials::physically_metallic_roughness::physically_metallic_roughness";

DataShaderController::DataShaderController(QUndoStack* undoStack, QObject* parent)
    : DataController(undoStack, parent)
{
}

std::string mdlMaterialOf(ResourceShader& shader)
{
    // The first stage that has an "mdl" entry decides, even when its value is empty; later stages
    // are not looked at.
    for (const OGLHelpers::ShaderDescription& stage : shader.program(0, 0)) {
        const auto found = stage.metadata.values.constFind(QStringLiteral("mdl"));
        if (found != stage.metadata.values.constEnd())
            return found->toString().toStdString();
    }
    return DefaultMdlMaterial;
}

void DataShaderController::on_set_shader_requested(Object shaderData, Object mdlData, ResourceShader* resourceShader)
{
    if (!resourceShader)
        return;
    // Held to the end of the slot, because updateTweaks and mdlMaterialOf also read the shader.
    const ResourceLockGuard guard(ResourceLockGuard::Read, resourceShader);
    const std::string url = resourceShader->resourceUrl().toStdString();
    // Choosing the current shader again must not add an undo step or touch the tweaks.
    if (shaderData.getByteArray("shaderUrl") != url) {
        modifier()->setPrimitive(shaderData, QStringLiteral("shaderUrl"), Primitive(url));
        updateTweaks(resourceShader, shaderData, nullptr, modifier());
    }
    if (!mdlData.isValid())
        return;
    // The material follows at once, outside the panel's step: the path tracer has no undo of its own.
    DataModifier immediate(nullptr);
    immediate.setPrimitive(mdlData, QStringLiteral("mdlPath"), Primitive(mdlMaterialOf(*resourceShader)));
    // The material's parameter descriptions come from the path tracer; without them its tweaks stay.
}

void DataShaderController::on_reset_shader_data_requested(Object shaderData)
{
    const ResourceUrl url
        = ResourceUrl::fromString(QString::fromStdString(shaderData.getByteArray("shaderUrl")), nullptr);
    ResourceShader* shader = findResourceByUrl<ResourceShader>(url, 1);
    if (!shader)
        return;
    const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
    createTweaks(shader, shaderData, nullptr, modifier());
}

} // namespace Qvx
