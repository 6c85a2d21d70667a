/*
 * Holds a material's shader, textures and parameter values and turns them into render items. Most
 * setters only write into impl_; a shader change also resets the techniques, and prepare()
 * rebuilds the one it needs. It then copies the parameters into a snapshot shared with the item's
 * uniform callback and chooses states, layer and refresh bits by technique. The callbacks run
 * after prepare() has returned and some keep plain pointers into the material, so the material
 * must outlive the items it prepared.
 */
#include "renderer/src/GenericMaterial.h"

#include "data/src/Object.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ShaderProgram.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/GenericMaterialImpl.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/TexturesBinder.h"
#include "resources/src/ResourceLockGuard.h"
#include "shaders/src/ResourceShader.h"

#include <Eigen/LU>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace Qvx {

namespace {

// Gives UniformTarget::name() something to refer to when there is no uniform, as it returns a
// reference.
const std::string kEmptyName;

// The parameters of one preparation: the material's own values, then the pass's camera and the draw context.
void fillSnapshot(GenericMaterial::Impl_::MaterialParameters& snapshot,
    const GenericMaterial::Impl_::MaterialParameters& material, const K7Renderer::DrawParameters& parameters,
    const RenderableMeshesDrawContext& context)
{
    // Has to come first: it overwrites the whole snapshot, and the lines below then replace the
    // fields that belong to the pass.
    snapshot = material;
    const K7Renderer::Camera& camera = parameters.camera;
    const K7Renderer::Region pixels = parameters.frame ? parameters.frame->toPixelRect(camera) : camera.viewport;
    snapshot.viewport.min = { { pixels.min().x(), pixels.min().y() } };
    snapshot.viewport.max = { { pixels.max().x(), pixels.max().y() } };
    snapshot.viewMatrix = camera.view;
    snapshot.projectionMatrix = camera.projection;
    // Applied right to left: object to world, world to view, view to clip space.
    snapshot.mvpMatrix = camera.projection * camera.view * parameters.transform;
    snapshot.is2dView = context.isTextureView;
    snapshot.perspective = camera.kind == ecs::CameraProjection::Perspective;
    const Eigen::Affine3f cameraToWorld(camera.view.inverse());
    // The texture view has a fixed eye on the -Z side, whatever its camera matrix says.
    snapshot.eyePosition
        = context.isTextureView ? Eigen::Vector3f(0.0f, 0.0f, -10.0f) : Eigen::Vector3f(cameraToWorld.translation());
    // Transforms a far point, not a vector, so the eye's position enters the result slightly. For
    // an unrotated camera at (10, 0, 0) the point is (10, 0, -100000), which normalises to about
    // (0.0001, 0, -1).
    snapshot.cameraDirection = (cameraToWorld * Eigen::Vector3f(0.0f, 0.0f, -100000.0f)).normalized();
    snapshot.aspectRatio = camera.aspect;
    snapshot.fovy = camera.fovY;
    snapshot.sceneRadius = context.sceneRadius;
    snapshot.normalBlendingMode = context.normalMapBlending;
    snapshot.aoBlendingMode = context.aoMapBlending;
    snapshot.lodBias = context.lodBias;
    snapshot.anisotropyLog2 = context.anisotropyLog2;
}

// The states of the shadow and visibility techniques.
void applyDepthStates(OglUtils::OglStates& states, bool depthWrite, bool cullFace)
{
    states.set(OglUtils::OglStates::DepthTest, true);
    states.depthMask = depthWrite;
    // Accepts equal depth, so a surface drawn again at the same depth still passes.
    states.depthFunc = GL_LEQUAL;
    states.set(OglUtils::OglStates::CullFace, cullFace);
}

// The states of the lit techniques: the technique's culling and blending outside the 2D view.
void applyTechniqueStates(OglUtils::OglStates& states, bool flat, bool depthTest,
    const GenericMaterial::Impl_::ViewportBox& box, const GenericMaterial::Impl_::Technique& technique)
{
    states.set(OglUtils::OglStates::DepthTest, depthTest);
    states.depthFunc = GL_LEQUAL;
    // Set directly in GL, while the enable flag goes through the states. Positive values push
    // filled faces back, so geometry drawn at the same depth without an offset ends up in front.
    glPolygonOffset(1.0f, 1.0f);
    states.set(OglUtils::OglStates::PolygonOffsetFill, true);
    // From corners to origin and size: min (100, 50) and max (900, 650) give (100, 50, 800, 600).
    states.viewport = { { box.min[0], box.min[1], box.max[0] - box.min[0], box.max[1] - box.min[1] } };
    states.set(OglUtils::OglStates::CullFace, !flat && technique.cullFace);
    // Without blending the blend fields keep what the caller's states already held.
    if (!flat && technique.blend) {
        states.set(OglUtils::OglStates::Blend, true);
        states.blendSrcRgb = technique.blend->sourceRgb;
        states.blendDstRgb = technique.blend->destinationRgb;
        states.blendSrcAlpha = technique.blend->sourceAlpha;
        states.blendDstAlpha = technique.blend->destinationAlpha;
    }
}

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
    // The fallback is chosen without checking that the set contains it, so the caller's lookup can
    // still miss. Both keys live in the binding, which makes the returned reference valid as long
    // as the binding is.
    if (binding.fallbackKey && !textures.contains(binding.key, false))
        return *binding.fallbackKey;
    return binding.key;
}

void GenericMaterial::Impl_::Technique::reset()
{
    program = nullptr;
    parameters.clear();
    // Makes the next prepare() with a shader build the technique again; until that succeeds the
    // null program selects the fallback.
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
    // A binary search, valid only on entries sorted by identifier. It stops at the first entry not
    // less than the name: looking for "b" among "a" and "c" lands on "c", which the equality test
    // rejects. The returned pointer lasts until the next refill.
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
    // Spelled out so that the release order does not depend on the order in which the members are
    // declared.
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
    // Covers all profiles, not just the current one, because each was built from the shader being
    // replaced.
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
    // The order find() searches by; an identifier must not change once its entry is in the index.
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
    // A document channel is sought in the material's own textures first: under its exact key, then
    // as a material channel of the same name and type, then by the bare name. The last two set
    // viaMaterialKey, so the caller can tell how the texture was found.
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
    // Reached by keys of other kinds and by document channels whose own texture is missing or
    // invalid; the set passed in decides then.
    if (!result.texture.isValid())
        result.texture = textureSet.texture(key, true);
    return result;
}

void uploadChannelParameter(const GenericMaterial::Impl_& impl,
    const GenericMaterial::Impl_::TechniqueParameter& parameter, const TexturesGroup& textureSet,
    OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& texturesBinder)
{
    // Only the binding of the texture is supplied here; the two integers handed to the callback
    // are not needed for it.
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

// Defined here because the unique_ptr can destroy Impl_ only where that type is complete.
GenericMaterial::~GenericMaterial() = default;

TexturesGroup* GenericMaterial::textures() const
{
    return impl_->textures.get();
}

void GenericMaterial::setShader(QObject* shader, const Object& shaderData)
{
    // The same shader with new data keeps its built techniques, so changing a tweak value costs no
    // rebuild.
    if (shader != impl_->shader.data()) {
        impl_->shader = shader;
        impl_->shaderUpdateWarned = false;
        impl_->resetTechniques();
    }
    impl_->refillTweakValues(shaderData);
}

void GenericMaterial::setShader(QObject* shader)
{
    // Unlike the overload above, this resets the techniques even for the shader already set, and
    // leaves the tweak values alone.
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
        // Throws before the member is written, so the previous settings survive data of the wrong
        // type.
        if (settings.typeName() != "DisplacementTessellationData")
            throw DataException("Bad typed access : invalid type");
        read = readDisplacementTessellation(settings);
    }
    // Disabled settings are stored as the defaults, dropping their scale, counts and lengths.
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
    // Null when no shader is set or the object is of another class; prepare() then draws with the
    // fallback program.
    return qobject_cast<ResourceShader*>(impl_->shader.data());
}

Object GenericMaterial::shaderData() const
{
    return impl_->tweakValues.shaderData;
}

bool GenericMaterial::prepare(K7Renderer::RenderItem& item, int32_t& layer,
    const K7Renderer::DrawParameters& parameters, K7Renderer::RenderTechnique technique, const TexturesGroup* textures,
    const RenderableMeshesDrawContext& context, OglUtils::OglContextData& glContext)
{
    Impl_& d = *impl_;
    const int32_t profile = d.profile();
    Impl_::Technique& t = d.technique(profile, technique);
    ResourceShader* resource = shader();
    if (t.needsBuild && resource) {
        // The write lock spans the build only and ends with this block.
        ResourceLockGuard guard(ResourceLockGuard::Write, resource);
        d.buildTechnique(guard, profile, technique, glContext);
    }

    // Shared by copies of the callback and made anew for each item, so setters called later do not
    // change an item already prepared. The texture set is held as a plain pointer and must stay
    // alive until the uniforms are set.
    auto binding = std::make_shared<Impl_::UploadBinding>();
    binding->profile = profile;
    binding->technique = technique;
    binding->textureSet = textures;
    fillSnapshot(binding->snapshot, d.materialParameters, parameters, context);
    const Impl_::MaterialParameters& snapshot = binding->snapshot;
    const Impl_::ViewportBox box = snapshot.viewport;

    // The shader is tested as well as the program, because a program built earlier can remain
    // after the shader object has gone.
    const bool ownProgram = t.program && shader();
    if (ownProgram) {
        binding->uvTile = context.uvTileIndexDesc();
        item.program = t.program;
        Impl_* impl = impl_.get();
        item.setUniforms
            = [impl, binding](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& binds,
                  const K7Renderer::RendererParameters& rp) { impl->uploadUniforms(*binding, binder, binds, rp); };
    } else {
        // Loaded on first need and kept by the material for later items.
        if (!d.fallbackProgram) {
            K7Renderer::initRendererResources();
            d.fallbackProgram = OGLHelpers::loadProgram(
                QUrl(QStringLiteral("qt:///broken")), glContext.programCache, nullptr, nullptr, nullptr);
        }
        item.program = d.fallbackProgram;
        item.setUniforms
            = [binding](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                  const K7Renderer::RendererParameters&) { Impl_::setFallbackUniforms(binding->snapshot, binder); };
    }

    switch (technique) {
    case K7Renderer::Shadow:
        item.setStates = [cull = t.cullFace](OglUtils::OglStates* states) { applyDepthStates(*states, true, cull); };
        break;
    case K7Renderer::Visibility: {
        // Whether a surface blends is recorded in the Shading technique, not in the Visibility
        // one. A blending surface tests depth but does not write it, otherwise it would hide what
        // lies behind it.
        const bool blends = bool(d.technique(profile, K7Renderer::Shading).blend);
        item.setStates = [write = !blends, cull = t.cullFace](
                             OglUtils::OglStates* states) { applyDepthStates(*states, write, cull); };
        // Applies to whatever layer was passed in, while the lit techniques below move items from
        // layer 2 only.
        if (blends)
            layer = 3;
        item.refreshMask |= 2u;
        break;
    }
    default: {
        const bool flat = snapshot.is2dView;
        // Captured by pointer: culling and blending are read when the states are applied, whereas
        // the view flag, depth test and box are fixed now.
        const Impl_::Technique* record = &t;
        // The depth test is decided from the layer as passed in, before the change below; layer 7
        // draws without it.
        item.setStates = [flat, depthTest = layer != 7, box, record](OglUtils::OglStates* states) {
            applyTechniqueStates(*states, flat, depthTest, box, *record);
        };
        if (t.blend && !flat && layer == 2)
            layer = 3;
        item.gatherFlag = t.nonlocal;
        if (t.facingParameter && !flat && technique == K7Renderer::Shading)
            item.refreshMask |= 1u;
        break;
    }
    }
    // GL accepts patches only with a tessellation program, so an item on the fallback keeps its
    // primitive.
    if (ownProgram && t.tessellated)
        item.primitive = GL_PATCHES;
    // Location 0 is a valid uniform location; -1 means there is none. The bit is added to those
    // set above.
    if (t.alphaTestLocation >= 0)
        item.refreshMask |= 2u;
    // Drawing with the fallback counts as success too; no path returns false.
    return true;
}

} // namespace Qvx
