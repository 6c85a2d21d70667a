#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglTexture.h"

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <unordered_map>

namespace Qvx {
namespace K7Renderer {

// The four entry points of GL_ARB_bindless_texture the binder calls, and the vendor kind that decides whether
// sRGB textures may go bindless. Tests hand a table of their own; the driver's table exists only where the
// context reports the extension.
struct BindlessTextureSupport
{
    GLuint64 (*getTextureSamplerHandle)(GLuint texture, GLuint sampler) = nullptr;
    GLboolean (*isTextureHandleResident)(GLuint64 handle) = nullptr;
    void (*makeTextureHandleResident)(GLuint64 handle) = nullptr;
    void (*programUniformHandle)(GLuint program, GLint location, GLuint64 handle) = nullptr;
    // SystemInfo::VendorKind of the GPU; AMD/ATI (2) binds sRGB textures classically.
    int32_t vendorKind = 0;

    // The driver's entry points and vendor kind, null without the extension. Asked once per process.
    static const BindlessTextureSupport* driver();
};

// Binds textures to the sampler uniforms of the bound program for one draw state: classic bindings take the units
// 0, 1, 2, ... in call order since the last clear and are undone by clear; bindless ones write a resident handle
// into the uniform and take no unit. Up to 32 classic bindings live inside the object. GL thread only.
class TexturesBinder
{
public:
    enum Mode
    {
        Classic = 0,
        Bindless = 1,
    };

    // `bindless` null: the driver's support, if any.
    TexturesBinder();
    explicit TexturesBinder(const BindlessTextureSupport* bindless);
    ~TexturesBinder();
    TexturesBinder(const TexturesBinder&) = delete;
    TexturesBinder& operator=(const TexturesBinder&) = delete;

    // Classic, not sRGB. Texture 0 binds the transparent-black default texture with the default sampler.
    void bind(OglUtils::OglProgram::Binder& binder, const char* name, GLuint texture,
        const OglUtils::OglSamplerParam* params = nullptr, const OglUtils::OglSamplerParam* paramsEnd = nullptr);
    // Classic; sRGB from the description's format.
    void bind(OglUtils::OglProgram::Binder& binder, const char* name, const OglUtils::OglTexture& texture,
        const OglUtils::OglSamplerParam* params = nullptr, const OglUtils::OglSamplerParam* paramsEnd = nullptr);
    // Mode 1 asks for bindless binding (made classic where the driver cannot), any other value classic.
    void bind(OglUtils::OglProgram::Binder& binder, const char* name, const OglUtils::OglTexture& texture, int mode,
        const OglUtils::OglSamplerParam* params = nullptr, const OglUtils::OglSamplerParam* paramsEnd = nullptr);

    // Releases every classic binding, first to last; resident handles and the default texture stay.
    void clear();

    size_t unitCount() const { return bindings_.size(); }
    const OglUtils::OglProgram::TextureBinding& binding(size_t unit) const { return bindings_[unit]; }
    size_t residentHandleCount() const { return handles_.size(); }

private:
    void bindTexture(OglUtils::OglProgram::Binder& binder, const char* name, GLuint texture, bool srgb, int mode,
        const OglUtils::OglSamplerParam* params, const OglUtils::OglSamplerParam* paramsEnd);
    const OglUtils::OglSamplerParam* listEnd(
        const OglUtils::OglSamplerParam* params, const OglUtils::OglSamplerParam* paramsEnd) const;

    boost::container::small_vector<OglUtils::OglProgram::TextureBinding, 32> bindings_;
    std::unordered_map<uint64_t, GLuint64> handles_;
    OglUtils::OglTexture defaultTexture_;
    const BindlessTextureSupport* bindless_ = nullptr;
};

} // namespace K7Renderer
} // namespace Qvx
