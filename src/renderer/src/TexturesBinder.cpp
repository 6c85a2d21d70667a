/*
 * Connects textures to a program's sampler uniforms, either through numbered texture units or
 * through bindless handles. The public overloads work out whether the texture is sRGB and pass on
 * to one private routine, which replaces texture 0, finds the end of the sampler list and picks
 * the route. Classic bindings pile up in `bindings_`, whose size is also the next free unit, until
 * they are cleared. Handles are cached per texture and sampler pair and outlive a clear, so later
 * draws skip the driver queries.
 */
#include "renderer/src/TexturesBinder.h"

#include "oglutils/src/OglCapabilities.h"
#include "shaders/src/TextureCache.h"
#include "utils/src/SystemInfo.h"

namespace Qvx {
namespace K7Renderer {

namespace {

constexpr int kTransparentBlack = 3;

GLuint64 driverGetHandle(GLuint texture, GLuint sampler)
{
    return glGetTextureSamplerHandleARB(texture, sampler);
}
GLboolean driverIsResident(GLuint64 handle)
{
    return glIsTextureHandleResidentARB(handle);
}
void driverMakeResident(GLuint64 handle)
{
    glMakeTextureHandleResidentARB(handle);
}
void driverUniformHandle(GLuint program, GLint location, GLuint64 handle)
{
    glProgramUniformHandleui64ARB(program, location, handle);
}

} // namespace

const BindlessTextureSupport* BindlessTextureSupport::driver()
{
    // The lambda runs on the first call and its answer is kept, null included, so the first call
    // needs a context whose capabilities can already be asked.
    static const BindlessTextureSupport* support = []() -> const BindlessTextureSupport* {
        if (!OglUtils::hasBindlessTextures())
            return nullptr;
        // Static, so the pointer handed out stays valid after the lambda returns.
        static BindlessTextureSupport table;
        table.getTextureSamplerHandle = driverGetHandle;
        table.isTextureHandleResident = driverIsResident;
        table.makeTextureHandleResident = driverMakeResident;
        table.programUniformHandle = driverUniformHandle;
        table.vendorKind = SystemInfo::openGlInfo().vendorKind;
        return &table;
    }();
    return support;
}

TexturesBinder::TexturesBinder()
    : TexturesBinder(BindlessTextureSupport::driver())
{
}

TexturesBinder::TexturesBinder(const BindlessTextureSupport* bindless)
    : bindless_(bindless)
{
}

TexturesBinder::~TexturesBinder()
{
    clear();
}

void TexturesBinder::bind(OglUtils::OglProgram::Binder& binder, const char* name, GLuint texture,
    const OglUtils::OglSamplerParam* params, const OglUtils::OglSamplerParam* paramsEnd)
{
    bindTexture(binder, name, texture, false, Classic, params, paramsEnd);
}

void TexturesBinder::bind(OglUtils::OglProgram::Binder& binder, const char* name, const OglUtils::OglTexture& texture,
    const OglUtils::OglSamplerParam* params, const OglUtils::OglSamplerParam* paramsEnd)
{
    bind(binder, name, texture, Classic, params, paramsEnd);
}

void TexturesBinder::bind(OglUtils::OglProgram::Binder& binder, const char* name, const OglUtils::OglTexture& texture,
    int mode, const OglUtils::OglSamplerParam* params, const OglUtils::OglSamplerParam* paramsEnd)
{
    const bool srgb
        = (OglUtils::internalFormatInfo(texture.desc.internalFormat).flags & OglUtils::OglFormatInfo::Srgb) != 0;
    bindTexture(binder, name, texture.id, srgb, mode, params, paramsEnd);
}

void TexturesBinder::clear()
{
    // Front to back, as the bindings were made.
    for (auto& binding : bindings_) {
        // Moving the binding into a local releases it at the end of this turn of the loop, which
        // fixes the order.
        OglUtils::OglProgram::TextureBinding released(std::move(binding));
    }
    bindings_.clear();
}

const OglUtils::OglSamplerParam* TexturesBinder::listEnd(
    const OglUtils::OglSamplerParam* params, const OglUtils::OglSamplerParam* paramsEnd) const
{
    // A null list or an explicit end is returned as given. Otherwise the list must finish with an
    // entry whose name is 0: for two parameters and that terminator the result is params + 2.
    if (!params || paramsEnd)
        return paramsEnd;
    const OglUtils::OglSamplerParam* end = params;
    while (end->name != 0)
        ++end;
    return end;
}

void TexturesBinder::bindTexture(OglUtils::OglProgram::Binder& binder, const char* name, GLuint texture, bool srgb,
    int mode, const OglUtils::OglSamplerParam* params, const OglUtils::OglSamplerParam* paramsEnd)
{
    // Units are numbered from 0, so with 16 units and 16 bindings held the next call returns here
    // and leaves its uniform as it was.
    if (bindings_.size() >= size_t(OglUtils::maxTextureImageUnits()))
        return;
    // The default texture is looked up once and remembered; if none is found, the name stays 0 and
    // the next call tries again. Asking for the bindless route spares a unit where the driver
    // supports it.
    if (texture == 0) {
        if (defaultTexture_.id == 0) {
            if (const OGLHelpers::SharedTexture shared = OGLHelpers::defaultTexture(kTransparentBlack))
                defaultTexture_ = shared->texture();
        }
        texture = defaultTexture_.id;
        srgb = false;
        params = paramsEnd = nullptr;
        mode = Bindless;
    }
    paramsEnd = listEnd(params, paramsEnd);
    // Only the combination of an sRGB texture and an AMD vendor kind is held back; a non-sRGB
    // texture there still goes bindless.
    const bool goBindless = mode == Bindless && bindless_ && !(srgb && bindless_->vendorKind == SystemInfo::Amd);
    if (goBindless && texture != 0) {
        OglUtils::OglSamplerCache* cache = binder.program().samplerCache();
        const GLuint sampler = cache ? cache->acquire(OglUtils::OglSamplerParams::fromList(params, paramsEnd)).id() : 0;
        // The texture name fills the upper 32 bits and the sampler the lower: texture 5 with
        // sampler 3 gives 0x0000000500000003.
        const uint64_t key = (uint64_t(texture) << 32) | sampler;
        auto found = handles_.find(key);
        if (found == handles_.end()) {
            const GLuint64 handle = bindless_->getTextureSamplerHandle(texture, sampler);
            // GL returns the same handle for the same pair, and making a resident handle resident
            // again is an error, so residency is asked first.
            if (!bindless_->isTextureHandleResident(handle))
                bindless_->makeTextureHandleResident(handle);
            found = handles_.emplace(key, handle).first;
        }
        // A program without this sampler gets no uniform write, though the handle stays cached for
        // the next one.
        if (const OglUtils::OglProgram::UniformInfo* info = binder.findSampler(name))
            bindless_->programUniformHandle(binder.program().id(), info->location, found->second);
        return;
    }
    // The unit is the count before this binding is added, so the third classic binding takes unit
    // 2.
    bindings_.emplace_back(binder, name, GLuint(bindings_.size()), texture, params, paramsEnd);
}

} // namespace K7Renderer
} // namespace Qvx
