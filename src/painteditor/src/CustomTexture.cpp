/*
 * Supplies the textures of a shader's material samplers from a bound resource, on demand. Binding
 * registers one producer per channel in the texture group; a producer that is called hands over a
 * waiting texture or asks the sampler service. A late answer is stored on the entry and announced
 * through the scene, so that a later call can collect it. Around this, free functions read the
 * shader's declarations and derive stamps, default colours and sizes, and a small functor carries
 * a URL back into a tweak through a timer.
 */
#include "painteditor/src/CustomTexture.h"

#include "oglutils/src/ShaderDescription.h"
#include "painteditor/src/GraphicsScene.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "renderer/src/TexturesGroup.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceUrl.h"
#include "shaders/src/ResourceShader.h"
#include "utils/src/HashCombine.h"
#include "utils/src/UniqueId.h"

#include <QSet>
#include <QTimer>
#include <algorithm>
#include <boost/container_hash/hash.hpp>
#include <string>

namespace Qvx {

namespace {

TexturesGroup::MaterialChannelKey channelKey(const QString& name, int channel)
{
    return { name, channel };
}

} // namespace

const std::array<int, 28>& customTextureChannelTypes()
{
    static const std::array<int, 28> types = [] {
        std::array<int, 28> bits {};
        // The values run from 1 << 0 to 1 << 27 (134217728), which still fits a signed 32-bit int.
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = 1 << i;
        return bits;
    }();
    return types;
}

ShaderSamplerDeclarations ShaderSamplerDeclarations::read(ResourceShader& shader)
{
    ShaderSamplerDeclarations declarations;
    QSet<QString> parameterNames;
    QSet<QString> samplerNames;
    // Materials and parameters share this one set of names, so the first declaration of a name
    // fixes its size and later ones are dropped, as are empty names.
    const auto addSampler = [&](const QString& name, int size) {
        if (!name.isEmpty() && !samplerNames.contains(name)) {
            samplerNames.insert(name);
            declarations.materialSamplers.append({ name, size });
        }
    };
    for (const OGLHelpers::ShaderDescription& stage : shader.program(0, 0)) {
        // Materials go before the parameters of the same stage, so on a shared name the material's
        // size wins over the parameter's "size" annotation.
        for (const OGLHelpers::ShaderMaterialDefinition& material : stage.materials.items) {
            if (material.valid)
                addSampler(material.id, material.size);
        }
        for (const OGLHelpers::ShaderParam& param : stage.params) {
            if (parameterNames.contains(param.name))
                continue;
            parameterNames.insert(param.name);
            // Only custom parameters carry a map. The others are listed with empty annotations,
            // which fail the usage test below and leave defaultParameterColor at its grey.
            const QVariantMap annotations
                = param.kind == OGLHelpers::ShaderParam::Custom ? param.value.toMap() : QVariantMap();
            declarations.parameters.append({ param.name, annotations });
            if (param.type == QLatin1String("sampler2D")
                && annotations.value(QStringLiteral("usage")).toString() == QLatin1String("MATERIAL"))
                addSampler(param.name, annotations.value(QStringLiteral("size")).toInt());
        }
    }
    return declarations;
}

uint64_t urlStamp(const QString& url)
{
    return hashCombined64(0, uint64_t(boost::hash<std::string>()(url.toUtf8().toStdString())));
}

uint64_t colorStamp(uint64_t stamp, const QVector4D& color)
{
    for (int i = 0; i < 4; ++i)
        hashCombine64(stamp, floatHash64(color[i]));
    return stamp;
}

// An unknown identifier, a missing annotation and a list of the wrong length all end with the
// initial grey.
QVector4D defaultParameterColor(const ShaderSamplerDeclarations& declarations, const QString& identifier)
{
    QVector4D color(0.5f, 0.5f, 0.5f, 1.f);
    for (const auto& [name, annotations] : declarations.parameters) {
        if (name != identifier)
            continue;
        const auto found = annotations.constFind(QStringLiteral("default_color"));
        if (found == annotations.constEnd())
            break;
        const QVariant& value = *found;
        if (value.userType() == qMetaTypeId<QVector4D>() || value.canConvert<QVector4D>()) {
            color = value.value<QVector4D>();
        } else {
            const QVariantList components = value.toList();
            if (components.size() == 3 || components.size() == 4) {
                // Three components leave the alpha at 1: the list 1, 0, 0 gives (1, 0, 0, 1).
                for (int i = 0; i < components.size(); ++i)
                    color[i] = components[i].toFloat();
            }
        }
        break;
    }
    return color;
}

int materialSamplerSizeLog2(int declaredSize)
{
    const PaintEngine::EngineConfiguration& configuration = PaintEngine::engineConfiguration();
    // Before start-up fills the configuration, its start-up values.
    const int minimum = configuration.initialised ? configuration.minSizeLog2 : 7;
    const int maximum = configuration.initialised ? configuration.paintMaxSizeLog2 : 12;
    if (declaredSize <= 0)
        return minimum;
    int highest = 0;
    // Rounds down to a power of two: 1024 and 1500 both give 10. With the start-up limits 7 and
    // 12, a size of 64 gives 6 and is raised to 7, and 8192 gives 13 and is lowered to 12.
    while ((uint32_t(declaredSize) >> (highest + 1)) != 0)
        ++highest;
    // std::clamp needs its lower bound not to exceed the upper one; if the configured limits
    // cross, the minimum wins.
    return std::clamp(highest, minimum, std::max(minimum, maximum));
}

QString absoluteResourceUrlText(const QObject* resource)
{
    // An object that is not an AbstractResource also gives an empty text.
    const auto* typed = qobject_cast<const AbstractResource*>(resource);
    return typed ? AbstractResource::resourceUrl(typed).absolute().toString() : QString();
}

// --- CustomTexture

CustomTexture::CustomTexture(GraphicsScene* scene_, TexturesGroup* group_, const QString& name_)
    : scene(scene_)
    , group(group_)
    , name(name_)
{
}

CustomTexture::~CustomTexture()
{
    // The producers in the group capture a raw `this`, so they must be gone before the entry is.
    clearTextures();
}

void CustomTexture::setResource(QObject* resource, const QSize& size)
{
    const QString text = absoluteResourceUrlText(resource);
    if (text == resourceUrl && size == resolutionLog2)
        return;
    resourceUrl = text;
    resolutionLog2 = size;
    // Channels still waiting under the previous binding would otherwise keep channelTexture from
    // asking for the new one.
    pendingChannels.clear();
    if (!resource) {
        clearTextures();
        return;
    }
    // The producers hold a guarded pointer and do not keep the resource alive; once it is
    // destroyed, channelTexture makes no further request.
    const QPointer<QObject> bound(resource);
    for (const int channel : customTextureChannelTypes()) {
        group->remove(channelKey(name, channel));
        group->setTextureProducer(
            channelKey(name, channel), [this, bound, size, channel] { return channelTexture(bound, size, channel); },
            UniqueId().value());
    }
}

void CustomTexture::clearTextures()
{
    if (!group)
        return;
    for (const int channel : customTextureChannelTypes())
        group->remove(channelKey(name, channel));
}

OGLHelpers::SharedTexture CustomTexture::channelTexture(
    const QPointer<QObject>& resource, const QSize& size, int channel)
{
    const auto ready = readyTextures.find(channel);
    if (ready != readyTextures.end()) {
        OGLHelpers::SharedTexture texture = *ready;
        // The entry gives up its reference here, so a later call for this channel starts a new
        // request unless another result has arrived.
        readyTextures.erase(ready);
        return texture;
    }
    // One request per channel is in flight at a time, however often the producer is called
    // meanwhile.
    if (pendingChannels.contains(channel) || !resource)
        return {};
    IResourceSamplerService* service = resourceSamplerService();
    if (!service)
        return {};
    // The completion may run after the entry is destroyed, so it holds only a weak reference.
    // `self` must have been set by the entry's creator: if it is empty, every late answer is
    // dropped and the channel stays pending.
    const QWeakPointer<CustomTexture> entry = self;
    const std::optional<IResourceSamplerService::ChannelTextures> answer = service->materialTextures(
        resource.data(),
        [entry, resource, size](const IResourceSamplerService::ChannelTextures& result) {
            if (const QSharedPointer<CustomTexture> live = entry.toStrongRef())
                live->onChannelTexturesReady(resource, size, result);
        },
        size, channel);
    // An immediate answer is returned directly and never marks the channel as pending.
    if (answer)
        return answer->value(channel);
    pendingChannels.insert(channel);
    return {};
}

void CustomTexture::onChannelTexturesReady(
    const QPointer<QObject>& resource, const QSize& size, const IResourceSamplerService::ChannelTextures& result)
{
    // The result must match the binding of this moment: the resource still exists, its URL is the
    // bound one and the size is unchanged.
    if (!resource || absoluteResourceUrlText(resource.data()) != resourceUrl || size != resolutionLog2)
        return;
    // One answer may carry several channels; each becomes collectable and may be requested again.
    for (auto it = result.constBegin(); it != result.constEnd(); ++it) {
        readyTextures.insert(it.key(), it.value());
        pendingChannels.remove(it.key());
    }
    // Emitted after the loop, so a listener that redraws at once finds every texture of the answer
    // in place.
    emit scene->customTexturesChanged();
}

// --- TweakValueWriter

void TweakValueWriter::operator()() const
{
    // The tweak may have become invalid between scheduling and this call.
    if (!tweak.isValid())
        return;
    const std::string text = url.toUtf8().toStdString();
    if (tweak.getByteArray("value") == text)
        tweak.notifyMember(128, "value");
    else
        Object(tweak).setPrimitive("value", Primitive(text));
}

void TweakValueWriter::schedule(const Object& tweak, const QString& url)
{
    // The functor copies the handle and the URL, so the caller's own variables need not outlive
    // the wait.
    QTimer::singleShot(1, TweakValueWriter { tweak, url });
}

} // namespace Qvx
