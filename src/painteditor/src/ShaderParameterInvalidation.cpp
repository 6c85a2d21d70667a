/*
 * Turns edits of tessellation parameters into one signal per outermost change batch. Each
 * primitive change is tested by affectsShadows, which climbs from the tweak to its shader data and
 * display settings and then looks the parameter up in the shader's declarations. A hit sets a
 * pending mark, which onNotification reports at once outside a batch, or else when the outermost
 * batch ends.
 */
#include "painteditor/src/ShaderParameterInvalidation.h"

#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"

namespace Qvx {

namespace {

bool isKindOf(const Object& object, const char* className)
{
    return !object.isNull() && object.type()->inherits(className);
}

// The tessellation control and evaluation stages of the shader's default program declare `identifier`.
bool isTessellationParameter(const QString& shaderUrl, const QString& identifier)
{
    auto* shader = qobject_cast<ResourceShader*>(findResourceByUrl(ResourceUrl::fromString(shaderUrl, nullptr)));
    if (!shader)
        return false;
    // The lock must be held through the loop, which reads the shader's descriptions. A shader that
    // is missing or cannot be locked counts as not declaring the parameter.
    const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
    if (!guard.isLocked())
        return false;
    const OGLHelpers::ShaderDescriptions& stages = shader->program(ResourceShader::Variant::Default, 0);
    for (int stage : { 1, 2 })
        for (const OGLHelpers::ShaderParam& parameter : stages[size_t(stage)].params)
            if (parameter.name == identifier)
                return true;
    return false;
}

} // namespace

struct ShaderParameterInvalidation::Impl_
{
    Object watched;
    int depth = 0;
    bool pending = false;

    // A tweak under the watched settings' display material whose shader tessellates with it.
    bool affectsShadows(const Object& object) const
    {
        if (!isKindOf(object, "DataTweakBase"))
            return false;
        const Object shaderData = findAncestor(object, [](const Object& o) { return isKindOf(o, "ShaderData"); });
        if (shaderData.isNull())
            return false;
        // The settings must sit directly under the watched root; others are turned away here,
        // before the shader is looked up and locked.
        const Object settings = findAncestor(object, [](const Object& o) { return isKindOf(o, "SettingsMaterial"); });
        if (settings.isNull() || settings.parent() != watched)
            return false;
        const QString identifier = QString::fromStdString(object.getByteArray("identifier"));
        const QString url = QString::fromStdString(shaderData.getByteArray("shaderUrl"));
        return isTessellationParameter(url, identifier);
    }
};

ShaderParameterInvalidation::ShaderParameterInvalidation(const Object& watched)
    : QObject(nullptr)
    , BaseListener(watched.context(), 1)
    , impl_(std::make_unique<Impl_>())
{
    impl_->watched = watched;
}

ShaderParameterInvalidation::~ShaderParameterInvalidation() = default;

void ShaderParameterInvalidation::onNotification(uint32_t flags, const Object& object, const DataMemberType*)
{
    Impl_& d = *impl_;
    switch (flags) {
    case DataChange_BatchBegin:
        ++d.depth;
        return;
    case DataChange_BatchEnd:
        // Clamped, since a batch may have begun before this listener existed: a depth of -1 would
        // hold back later signals.
        d.depth = std::max(d.depth - 1, 0);
        break;
    case DataChange_PrimitiveChanged:
        if (object.isNull() || !d.affectsShadows(object))
            return;
        d.pending = true;
        break;
    default:
        return;
    }
    // For begin, begin, edit, end, end the depth runs 1, 2, 2, 1, 0, and the signal leaves at the
    // last end. The mark is cleared first, so a notification caused by a receiver does not report
    // the same edit again.
    if (d.depth == 0 && d.pending) {
        d.pending = false;
        emit invalidateShadows();
    }
}

} // namespace Qvx
