#pragma once

// The generic material's records: technique parameters and their targets in the linked program, the technique
// of one profile and render technique, the parameters the automatic uniforms read, and the tweak value index.
#include "data/src/Object.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/ShaderParam.h"
#include "renderer/src/GenericMaterial.h"
#include "renderer/src/RenderableMeshesMaterial.h"
#include "renderer/src/TexturesGroup.h"

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <QLatin1String>
#include <QPointer>
#include <QStringList>
#include <QStringRef>
#include <array>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace Qvx {

class ResourceLockGuard;
class ResourceShader;

namespace K7Renderer {
class TexturesBinder;
struct RendererParameters;
} // namespace K7Renderer

// Displacement and tessellation settings as the shader data's "dispTess" holds them.
struct DisplacementTessellationSettings
{
    int32_t sourceChannel = 0;
    float scale = 0.0f;
    int32_t subdivMode = 0;
    float subdivCount = 1.0f;
    float maxLength = 64.0f;
    bool enable = true;

    // A NaN scale counts as different from 0.
    bool isActive() const { return enable && !(scale == 0.0f); }
};

struct GenericMaterial::Impl_
{
    // Where a parameter's value goes in the linked program: nothing, a plain uniform or a sampler. Every query
    // answers for every alternative.
    struct UniformTarget
    {
        std::variant<std::monostate, const OglUtils::OglProgram::UniformInfo*, const OglUtils::OglProgram::UniformInfo*>
            entry;

        void setUniform(const OglUtils::OglProgram::UniformInfo* info) { entry.emplace<1>(info); }
        void setSampler(const OglUtils::OglProgram::UniformInfo* info) { entry.emplace<2>(info); }
        const OglUtils::OglProgram::UniformInfo* info() const
        {
            switch (entry.index()) {
            case 1:
                return std::get<1>(entry);
            case 2:
                return std::get<2>(entry);
            default:
                return nullptr;
            }
        }
        int32_t location() const { return info() ? info()->location : -1; }
        int32_t glType() const { return info() ? int32_t(info()->type) : 0; }
        const std::string& name() const;
    };

    // The channel texture that feeds a parameter.
    struct ChannelBinding
    {
        TexturesGroup::Key key;
        std::optional<TexturesGroup::Key> fallbackKey;
        // 1: the texture itself or a companion named by suffix; 2: a member of a SamplerSparse uniform.
        int32_t form = 0;
    };

    static constexpr int32_t kNoAutoIndex = 60;

    // One declared parameter of one technique.
    struct TechniqueParameter
    {
        OGLHelpers::ShaderParam declaration;
        UniformTarget target;
        int32_t autoIndex = kNoAutoIndex;
        std::optional<ChannelBinding> channel;

        // The binding's key, unless it has a fallback and the texture set's own group lacks the key.
        const TexturesGroup::Key& channelKey(const TexturesGroup& textures) const;
    };

    struct BlendFunctions
    {
        GLenum sourceRgb = GL_ONE;
        GLenum destinationRgb = GL_ZERO;
        GLenum sourceAlpha = GL_ONE;
        GLenum destinationAlpha = GL_ZERO;
    };

    // What one program build produced.
    struct Technique
    {
        OglUtils::OglProgram* program = nullptr;
        std::vector<TechniqueParameter> parameters;
        bool needsBuild = false;
        int32_t alphaTestLocation = -1;
        TechniqueParameter* facingParameter = nullptr;
        bool usesOpacityChannel = false;
        bool cullFace = true;
        bool nonlocal = false;
        bool tessellated = false;
        std::optional<BlendFunctions> blend;

        void reset();
    };

    enum Profile : int32_t
    {
        Tessellated = 0,
        Plain = 1,
    };

    static constexpr int kProfileCount = 2;
    static constexpr int kTechniqueCount = 6;

    // An integer box: min x, min y, max x, max y; empty at first.
    struct ViewportBox
    {
        std::array<int32_t, 2> min { { 2147483647, 2147483647 } };
        std::array<int32_t, 2> max { { -2147483647 - 1, -2147483647 - 1 } };
        bool isEmpty() const { return min[0] > max[0] || min[1] > max[1]; }
    };

    // What the automatic uniforms read beside the renderer's parameters and the uv-tile descriptor.
    struct MaterialParameters
    {
        EIGEN_MAKE_ALIGNED_OPERATOR_NEW

        const SkyBoxData* environment = nullptr;
        bool shadowsEnabled = false;
        float shadowOpacity = 100.0f;
        int32_t normalMapSyscoord = 0;
        int32_t tangentSpaceMode = 0;
        int32_t normalBlendingMode = 26;
        int32_t aoBlendingMode = 4;
        int32_t selectionState = 0;
        bool perspective = true;
        Eigen::Vector3f eyePosition = Eigen::Vector3f::Zero();
        Eigen::Vector3f cameraDirection = Eigen::Vector3f::Zero();
        float aspectRatio = 1.0f;
        float fovy = 40.0f;
        bool is2dView = false;
        float sceneRadius = 1.0f;
        Eigen::Matrix4f viewMatrix = Eigen::Matrix4f::Identity();
        Eigen::Matrix4f projectionMatrix = Eigen::Matrix4f::Identity();
        Eigen::Matrix4f mvpMatrix = Eigen::Matrix4f::Identity();
        ViewportBox viewport;
        float lodBias = 0.0f;
        int32_t anisotropyLog2 = 0;
    };

    // The texture chosen for a channel parameter at draw time.
    struct ChannelTexture
    {
        TexturesGroup::Texture texture = TexturesGroup::GlTexture();
        // The texture came from the material's own group under a material-channel or a string key.
        bool viaMaterialKey = false;
    };

    // What the per-draw upload of one prepared item is bound to: fixed when the item is prepared.
    struct UploadBinding
    {
        EIGEN_MAKE_ALIGNED_OPERATOR_NEW

        int32_t profile = Plain;
        int32_t technique = 0;
        MaterialParameters snapshot;
        const TexturesGroup* textureSet = nullptr;
        RenderableMeshesMaterial::SVTUVTileIndexDesc uvTile;
    };

    // Binds the material's channel and custom textures for one full upload, with the material-wide sampler
    // parameters, and collects the plain samplers fed the outdated way by sparse channels; `finish` reports them
    // once per shader.
    class TextureBinder
    {
    public:
        TextureBinder(Impl_& impl, K7Renderer::TexturesBinder& textures, const MaterialParameters& snapshot);
        // Runs `finish` (also when the upload leaves by an exception).
        ~TextureBinder();
        TextureBinder(const TextureBinder&) = delete;
        TextureBinder& operator=(const TextureBinder&) = delete;

        void bindTexture(const TexturesGroup::Texture& texture, OglUtils::OglProgram::Binder& binder,
            const std::string& name, int32_t form, int32_t flag);
        void bindTextureDescription(
            const OglUtils::OglTexture& texture, OglUtils::OglProgram::Binder& binder, const char* name, int32_t flag);
        void finish();

    private:
        bool& warned_;
        QPointer<QObject> shader_;
        K7Renderer::TexturesBinder& textures_;
        QStringList outdatedNames_;
        std::array<OglUtils::OglSamplerParam, 4> samplerParameters_;
    };

    Impl_();
    ~Impl_();

    Profile profile() const { return displacementTessellation.isActive() ? Tessellated : Plain; }
    Technique& technique(int32_t profile, int32_t renderTechnique)
    {
        return techniques[size_t(profile)][size_t(renderTechnique)];
    }
    void resetTechniques();
    void refillTweakValues(const Object& shaderData);

    // Builds the technique record of (profile, render technique) from the shader resource, whose write lock
    // `guard` holds; a failed build leaves the program null and logs why.
    void buildTechnique(
        ResourceLockGuard& guard, int32_t profile, int32_t renderTechnique, OglUtils::OglContextData& context);
    // The per-draw upload: alpha test, facing, then every declared uniform when the refresh bits ask for all.
    void uploadUniforms(const UploadBinding& binding, OglUtils::OglProgram::Binder& binder,
        K7Renderer::TexturesBinder& textures, const K7Renderer::RendererParameters& parameters);
    // The custom step of the upload: the tweak of the uniform's name, or the material's texture of a sampler.
    void uploadCustomParameter(
        const TechniqueParameter& parameter, OglUtils::OglProgram::Binder& binder, TextureBinder& textureBinder) const;
    // The fallback program's uniforms, looked up by name.
    static void setFallbackUniforms(const MaterialParameters& snapshot, OglUtils::OglProgram::Binder& binder);
    // The environment's irradiance matrix of a colour channel (0 red, 1 green, 2 blue); identity without one.
    static Eigen::Matrix4f irradianceMatrix(const MaterialParameters& snapshot, int32_t channel);

    // The material's own group first (a document channel, then the same name and type as a material channel,
    // then the name as a string key), else the texture set's group with its parents and fallback.
    ChannelTexture channelTexture(const TechniqueParameter& parameter, const TexturesGroup& textureSet) const;
    // The channel step of the per-draw upload for a parameter of kind 56 to 59. `bindTexture` receives the chosen
    // texture, the sampler's name, the binding's form and the material-key flag.
    template <typename BindTexture>
    void uploadChannel(
        const TechniqueParameter& parameter, const TexturesGroup& textureSet, BindTexture&& bindTexture) const;

    struct TweakValueEntry
    {
        std::string identifier;
        Object value;
    };
    // The user's tweak values sorted by identifier (bytewise).
    struct TweakValueIndex
    {
        Object shaderData;
        std::vector<TweakValueEntry> entries;

        // The entry whose identifier has the same bytes as `name`; null when none has.
        const TweakValueEntry* find(const std::string& name) const;
    };

    TweakValueIndex tweakValues;
    std::unique_ptr<TexturesGroup> textures;
    QPointer<QObject> shader;
    bool shaderUpdateWarned = false;
    std::array<std::array<Technique, kTechniqueCount>, kProfileCount> techniques;
    OglUtils::OglProgram* fallbackProgram = nullptr;
    // The texture "uvtile_reference_sampler" samples, fetched at the first upload that needs it.
    OGLHelpers::SharedTexture referenceSampler;
    MaterialParameters materialParameters;
    DisplacementTessellationSettings displacementTessellation;
};

// The channel step through the renderer's textures binder: kind 56 binds the chosen texture to the parameter's
// sampler (name 0 gets the binder's default texture).
void uploadChannelParameter(const GenericMaterial::Impl_& impl,
    const GenericMaterial::Impl_::TechniqueParameter& parameter, const TexturesGroup& textureSet,
    OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& texturesBinder);

// The indexes a technique build compares the declared parameters and the program's uniforms with.
namespace GenericMaterialIndexes {

// One reference per parameter name, sorted by UTF-16 code units.
std::vector<QStringRef> parameterNameIndex(const std::vector<GenericMaterial::Impl_::TechniqueParameter>& parameters);
// The program's plain uniforms except `excluded`, then its samplers; sorted bytewise, a prefix first.
std::vector<QLatin1String> programNameIndex(const OglUtils::OglProgram& program, const char* excluded);
// Names with a '.' split at the first one: key -> (member, GLSL type name), plain uniforms before samplers.
using StructMembers = std::map<QString, std::vector<std::pair<QString, QString>>>;
StructMembers uniformStructMembers(const OglUtils::OglProgram& program);
// The GLSL name of a GL uniform type; empty for one without a name here.
QString glslTypeName(GLenum type);

} // namespace GenericMaterialIndexes

// The result of parsing an automatic texture name.
struct TextureAutoName
{
    int32_t autoIndex = GenericMaterial::Impl_::kNoAutoIndex;
    std::optional<TexturesGroup::Key> key;
    int32_t form = 0;
};

// The texture names of automatic parameters, sorted by UTF-16 code units: fixed rows, then "channel_" and the
// lower-cased identifier of every channel type. Made on first use.
const std::vector<std::pair<QString, TexturesGroup::Key>>& textureAutoNames();
// `autoName` ("[qualifier.]name[_size|_is_set]") on the uniform `uniformName` ("instance.member" inside a
// SamplerSparse structure).
TextureAutoName parseTextureAutoName(const QString& autoName, const QString& uniformName);

template <typename BindTexture>
void GenericMaterial::Impl_::uploadChannel(
    const TechniqueParameter& parameter, const TexturesGroup& textureSet, BindTexture&& bindTexture) const
{
    const GLint location = parameter.target.location();
    switch (parameter.autoIndex) {
    case 56: {
        const ChannelTexture chosen = channelTexture(parameter, textureSet);
        bindTexture(chosen.texture, parameter.target.name(), parameter.channel ? parameter.channel->form : 1,
            chosen.viaMaterialKey ? 1 : 0);
        break;
    }
    case 57: {
        const OglUtils::OglTextureDesc desc = channelTexture(parameter, textureSet).texture.desc();
        const float w = float(desc.width);
        const float h = float(desc.height);
        const GLfloat size[4] = { w, h, 1.0f / w, 1.0f / h };
        glUniform4fv(location, 1, size);
        break;
    }
    case 58:
        glUniform1i(
            location, parameter.channel && textureSet.contains(parameter.channelKey(textureSet), false) ? 1 : 0);
        break;
    case 59:
        channelTexture(parameter, textureSet).texture.uploadLodMaskSelect(location);
        break;
    default:
        break;
    }
}

} // namespace Qvx
