#include "renderer/src/GenericMaterial.h"

#include "data/src/Object.h"
#include "log/src/LogManager.h"
#include "renderer/src/GenericMaterialImpl.h"
#include "renderer/src/TexturesBinder.h"
#include "shaders/src/ResourceShader.h"

#include <algorithm>

namespace Qvx {

namespace {

const std::string kEmptyName;

DisplacementTessellationSettings readDisplacementTessellation(const Object& settings)
{
    DisplacementTessellationSettings out;
    out.sourceChannel = settings.getIntValue("source_channel");
    out.scale = getFloatPrimitive(settings, "scale");
    out.subdivMode = settings.getIntValue("subdiv_mode");
    out.subdivCount = getFloatPrimitive(settings, "subdiv_count");
    out.maxLength = getFloatPrimitive(settings, "max_length");
    out.enable = settings.getBool("enable");
    return out;
}

} // namespace

// --- records

const std::string& GenericMaterial::Impl_::UniformTarget::name() const
{
    const OglUtils::OglProgram::UniformInfo* entry = info();
    return entry ? entry->name : kEmptyName;
}

const TexturesGroup::Key& GenericMaterial::Impl_::TechniqueParameter::channelKey(const TexturesGroup& textures) const
{
    const ChannelBinding& binding = *channel;
    if (binding.fallbackKey && !textures.contains(binding.key, false))
        return *binding.fallbackKey;
    return binding.key;
}

void GenericMaterial::Impl_::Technique::reset()
{
    program = nullptr;
    parameters.clear();
    needsBuild = true;
    alphaTestLocation = -1;
    facingParameter = nullptr;
    usesOpacityChannel = false;
    cullFace = true;
    nonlocal = false;
    tessellated = false;
    blend.reset();
}

const GenericMaterial::Impl_::TweakValueEntry* GenericMaterial::Impl_::TweakValueIndex::find(
    const std::string& name) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), name,
        [](const TweakValueEntry& e, const std::string& n) { return e.identifier < n; });
    return found != entries.end() && found->identifier == name ? &*found : nullptr;
}

// --- Impl_

GenericMaterial::Impl_::Impl_()
    : textures(std::make_unique<TexturesGroup>())
{
}

GenericMaterial::Impl_::~Impl_()
{
    for (auto& profile : techniques) {
        for (Technique& t : profile) {
            t.parameters.clear();
            t.blend.reset();
        }
    }
    shader.clear();
    textures.reset();
    tweakValues.entries.clear();
    tweakValues.shaderData = Object();
}

void GenericMaterial::Impl_::resetTechniques()
{
    for (auto& profile : techniques) {
        for (Technique& t : profile)
            t.reset();
    }
}

void GenericMaterial::Impl_::refillTweakValues(const Object& shaderData)
{
    // Filled apart and swapped in whole: a tweak that throws halfway leaves the index as it was, sorted.
    std::vector<TweakValueEntry> entries;
    const auto range = shaderData.objects("tweaks");
    for (auto it = range.first; it != range.second; ++it)
        entries.push_back({ it->getByteArray("identifier"), *it });
    std::sort(entries.begin(), entries.end(),
        [](const TweakValueEntry& a, const TweakValueEntry& b) { return a.identifier < b.identifier; });
    tweakValues.shaderData = shaderData;
    tweakValues.entries.swap(entries);
}

GenericMaterial::Impl_::ChannelTexture GenericMaterial::Impl_::channelTexture(
    const TechniqueParameter& parameter, const TexturesGroup& textureSet) const
{
    ChannelTexture result;
    const TexturesGroup::Key& key = parameter.channelKey(textureSet);
    if (const auto* document = std::get_if<TexturesGroup::DocumentChannelKey>(&key)) {
        const TexturesGroup::Key material = TexturesGroup::MaterialChannelKey { document->name, document->channelType };
        const TexturesGroup::Key named = document->name;
        if (textures->contains(key)) {
            result.texture = textures->texture(key);
        } else if (textures->contains(material)) {
            result.texture = textures->texture(material);
            result.viaMaterialKey = true;
        } else if (textures->contains(named)) {
            result.texture = textures->texture(named);
            result.viaMaterialKey = true;
        }
    }
    if (!result.texture.isValid())
        result.texture = textureSet.texture(key, true);
    return result;
}

void uploadChannelParameter(const GenericMaterial::Impl_& impl,
    const GenericMaterial::Impl_::TechniqueParameter& parameter, const TexturesGroup& textureSet,
    OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& texturesBinder)
{
    impl.uploadChannel(
        parameter, textureSet, [&](const TexturesGroup::Texture& texture, const std::string& name, int32_t, int32_t) {
            texturesBinder.bind(binder, name.c_str(), texture.glTexture());
        });
}

// --- GenericMaterial

GenericMaterial::GenericMaterial()
    : impl_(std::make_unique<Impl_>())
{
}

GenericMaterial::~GenericMaterial() = default;

TexturesGroup* GenericMaterial::textures() const
{
    return impl_->textures.get();
}

void GenericMaterial::setShader(QObject* shader, const Object& shaderData)
{
    if (shader != impl_->shader.data()) {
        impl_->shader = shader;
        impl_->shaderUpdateWarned = false;
        impl_->resetTechniques();
    }
    impl_->refillTweakValues(shaderData);
}

void GenericMaterial::setShader(QObject* shader)
{
    impl_->shader = shader;
    impl_->shaderUpdateWarned = false;
    impl_->resetTechniques();
}

void GenericMaterial::setShaderData(const Object& shaderData)
{
    impl_->refillTweakValues(shaderData);
}

void GenericMaterial::setDisplacementTessellation(const Object& shaderData)
{
    const Object settings = shaderData.getObject("dispTess");
    DisplacementTessellationSettings read;
    if (settings.isValid()) {
        if (settings.typeName() != "DisplacementTessellationData")
            throw DataException("Bad typed access : invalid type");
        read = readDisplacementTessellation(settings);
    }
    impl_->displacementTessellation = read.enable ? read : DisplacementTessellationSettings();
}

void GenericMaterial::setSelectionState(int32_t state)
{
    impl_->materialParameters.selectionState = state;
}

void GenericMaterial::setEnvironment(const SkyBoxData* environment)
{
    impl_->materialParameters.environment = environment;
}

void GenericMaterial::setShadowsEnabled(bool enabled)
{
    impl_->materialParameters.shadowsEnabled = enabled;
}

void GenericMaterial::setShadowOpacity(float percent)
{
    impl_->materialParameters.shadowOpacity = percent;
}

void GenericMaterial::setNormalMapSyscoord(int32_t syscoord)
{
    impl_->materialParameters.normalMapSyscoord = syscoord;
}

int32_t GenericMaterial::normalMapSyscoord() const
{
    return impl_->materialParameters.normalMapSyscoord;
}

void GenericMaterial::setTangentSpaceMode(int32_t mode)
{
    impl_->materialParameters.tangentSpaceMode = mode;
}

ResourceShader* GenericMaterial::shader() const
{
    return qobject_cast<ResourceShader*>(impl_->shader.data());
}

Object GenericMaterial::shaderData() const
{
    return impl_->tweakValues.shaderData;
}

bool GenericMaterial::prepare(K7Renderer::RenderItem&, int32_t&, const K7Renderer::FrameDescription&,
    K7Renderer::RenderTechnique, const TexturesGroup*, const RenderableMeshesDrawContext&, OglUtils::OglContextData&)
{
    return false;
}

} // namespace Qvx
