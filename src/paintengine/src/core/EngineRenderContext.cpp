/*
 * Runs full-screen passes for one engine: filling, copying, premultiplying and resampling
 * textures. A pass takes its program from a cache shared by the contexts of one GL context,
 * attaches the target to the frame's framebuffer and draws a single triangle. bindFrameState must
 * come before any draw, since the framebuffer and the vertex array belong to the state it stores.
 * Targets made here come from the owner's texture pool, and the caller hands them back through
 * releaseTexture.
 */
#include "paintengine/src/core/EngineRenderContext.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStreamBuffer.h"
#include "oglutils/src/OglTexturePool.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineResourceOwner.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

OglTextureDesc defaultTextureDesc()
{
    OglTextureDesc d;
    d.width = 4;
    d.height = 4;
    d.flags = OglTextureDesc::Mipmaps;
    d.internalFormat = GL_RGBA8;
    return d;
}

GLuint makeDefaultTexture(uint8_t value)
{
    // Four by four texels of four bytes make 64. The same value goes into every channel, so 0xFF
    // gives opaque white and 0x00 gives black with zero alpha.
    uint8_t bytes[64];
    for (uint8_t& b : bytes)
        b = value;
    const GLuint name = createTexture(GL_TEXTURE_2D);
    setTextureData(name, defaultTextureDesc(), bytes);
    return name;
}

// Deletes a texture name unless it is 0; used to unwind a half-built context.
struct TextureName
{
    GLuint name = 0;
    ~TextureName()
    {
        if (name != 0)
            glDeleteTextures(1, &name);
    }
};

// The program cache of the current GL context, shared by every render context made while it is current: the main
// engine and the previews' engines draw on one GL thread and context, and a CPU rasteriser compiles the variants
// of each program object for that object alone, so a program each engine made for itself was compiled by each.
// Held by the render contexts; the last one to go deletes the programs, with its context current as always.
std::shared_ptr<OglProgramCache> contextProgramCache()
{
    static std::mutex lock;
    static std::map<const void*, std::weak_ptr<OglProgramCache>> caches;
    // With no context current there is no key to share under, so the caller gets a cache of its
    // own.
    const void* context = currentContextKey();
    if (!context)
        return std::make_shared<OglProgramCache>();
    std::lock_guard<std::mutex> guard(lock);
    // Drops the entries of contexts whose last user has gone, so the map does not grow as contexts
    // come and go.
    for (auto it = caches.begin(); it != caches.end();)
        it = it->second.expired() ? caches.erase(it) : std::next(it);
    // The map holds weak pointers, so it never keeps programs alive by itself. A new key starts
    // with an empty one, whose lock gives null and leads to a fresh cache.
    std::weak_ptr<OglProgramCache>& entry = caches[context];
    std::shared_ptr<OglProgramCache> cache = entry.lock();
    if (!cache) {
        cache = std::make_shared<OglProgramCache>();
        entry = cache;
    }
    return cache;
}

} // namespace

// Members are destroyed in reverse order of declaration, so programCache has to stay ahead of the
// buffer and the textures for the programs to go last.
struct EngineRenderContext::Impl_
{
    Impl_(EngineResourceOwner* o, std::string n, uint64_t streamBytes)
        : owner(o)
        , name(std::move(n))
        , programCache(contextProgramCache())
        , vertexBuffer(GL_ARRAY_BUFFER, std::max(streamBytes, kMinStreamBytes))
    {
    }

    EngineResourceOwner* owner;
    std::string name;
    std::shared_ptr<OglProgramCache> programCache;
    OglStreamBuffer vertexBuffer;
    TextureName white;
    TextureName black;
    // Not owned: the program belongs to programCache, which this struct keeps alive.
    OglProgram* copyProgram = nullptr;
    // Not owned, and null until the first bindFrameState.
    OglContextData* glState = nullptr;
    std::deque<GLuint> pendingBuffers;
    std::deque<GLuint> pendingTextures;
};

// Makes GL objects, so the context must be current. If a later step throws, impl_ is destroyed and
// deletes the textures made so far.
EngineRenderContext::EngineRenderContext(EngineResourceOwner* owner, std::string engineName, uint64_t streamBytes)
    : impl_(std::make_unique<Impl_>(owner, std::move(engineName), streamBytes))
{
    impl_->white.name = makeDefaultTexture(0xFF);
    impl_->black.name = makeDefaultTexture(0x00);
    impl_->copyProgram
        = impl_->programCache->program(ProgramText::fullScreenVertexSource(), ProgramText::copyFragmentSource());
    glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, GL_NICEST);
}

EngineRenderContext::~EngineRenderContext()
{
    for (GLuint name : impl_->pendingTextures)
        if (name != 0)
            glDeleteTextures(1, &name);
    for (GLuint name : impl_->pendingBuffers)
        if (name != 0)
            glDeleteBuffers(1, &name);
    impl_->pendingTextures.clear();
    impl_->pendingBuffers.clear();
    // Black, then white, then the vertex buffer, then the programs.
    if (impl_->black.name != 0)
        glDeleteTextures(1, &impl_->black.name);
    // Zeroed so that the TextureName destructor does not delete the same name a second time.
    impl_->black.name = 0;
    if (impl_->white.name != 0)
        glDeleteTextures(1, &impl_->white.name);
    impl_->white.name = 0;
    impl_->vertexBuffer.releaseMappedBuffer();
}

// Keeps only the pointer, so the state must outlive every draw made with it.
EngineRenderContext::FrameScope EngineRenderContext::bindFrameState(OglContextData* glState)
{
    impl_->glState = glState;
    return {};
}

OglContextData* EngineRenderContext::glState() const
{
    return impl_->glState;
}

// Binds the frame's framebuffer and attaches the targets, leaving the caller's OglStates alone.
// Throws when no frame state has been bound.
EngineRenderContext::TargetScope EngineRenderContext::attachTargets(const OglTexture& colour, const OglTexture& depth)
{
    OglContextData* gl = impl_->glState;
    if (!gl)
        throw std::logic_error("EngineRenderContext used outside a frame");
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer.id());
    gl->framebufferBinder.attachTextures(colour, 0, depth);
    return {};
}

EngineRenderContext::TargetScope EngineRenderContext::bindRenderTarget(
    const OglTexture& colour, OglStates& states, const OglTexture& depth)
{
    // Comes first for its check too: it throws on a missing frame state before the next line
    // dereferences it.
    attachTargets(colour, depth);
    impl_->glState->framebuffer.setupStates(states);
    return {};
}

// The variant for several colour targets, given as a half-open range from `first` up to but not
// including `last`.
EngineRenderContext::TargetScope EngineRenderContext::attachTargetList(
    const OglTexture* first, const OglTexture* last, OglStates& states, const OglTexture& depth)
{
    OglContextData* gl = impl_->glState;
    if (!gl)
        throw std::logic_error("EngineRenderContext used outside a frame");
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer.id());
    gl->framebufferBinder.attachTextures(first, last, depth);
    gl->framebuffer.setupStates(states);
    return {};
}

// Needs a bound frame state and does not check for it; the full-screen draws reach it after
// bindRenderTarget, which does. Program, target and states must already be set.
void EngineRenderContext::drawTriangle()
{
    glBindVertexArray(impl_->glState->vertexArray());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// The order matters: bindRenderTarget first fits `states` to the framebuffer, and setStates then
// applies the result to GL.
void EngineRenderContext::drawFullScreen(const OglTexture& target, OglStates& states)
{
    bindRenderTarget(target, states);
    impl_->glState->setStates(states);
    drawTriangle();
}

void EngineRenderContext::drawFullScreenInViewport(const OglTexture& target, OglStates& states)
{
    // Binding the target lets the framebuffer rewrite `states`, so the caller's viewport is saved
    // here and put back before the states are applied. This way a draw can cover just a part of
    // the target.
    const std::array<int32_t, 4> viewport = states.viewport;
    bindRenderTarget(target, states);
    states.viewport = viewport;
    impl_->glState->setStates(states);
    drawTriangle();
}

void EngineRenderContext::copyTexture(const OglTexture& target, OglStates& states, const OglTexture& source,
    const OglSamplerParam* samplerBegin, const OglSamplerParam* samplerEnd)
{
    // Both binders must live until the draw is over, as they hold the program and the source in
    // place. Source and target have to be different textures, because GL leaves sampling from the
    // texture being drawn to undefined.
    OglProgram::Binder binder(*impl_->copyProgram);
    OglProgram::TextureBinding binding(binder, "usrcsmp", source.id, samplerBegin, samplerEnd);
    drawFullScreen(target, states);
}

void EngineRenderContext::copyTexture(const OglTexture& target, OglStates& states, const OglTexture& source,
    const std::array<OglSamplerParam, 2>& sampler)
{
    copyTexture(target, states, source, sampler.data(), sampler.data() + sampler.size());
}

OglTexture EngineRenderContext::acquireTexture(const OglTextureDesc& desc)
{
    const OglTexturePool::Acquired got = texturePool().acquire(desc);
    const OglTexture t { got.name, desc };
    // A reused texture already has storage; a new one gets it here without data. Either way the
    // contents are undefined, so the caller must overwrite every texel it will read.
    if (!got.reused)
        setTextureData(got.name, desc, nullptr);
    return t;
}

void EngineRenderContext::releaseTexture(const OglTexture& texture)
{
    if (texture.id != 0)
        texturePool().release(texture.id, texture.desc);
}

// Draws the colour over a pooled texture, which the caller then holds until it calls
// releaseTexture.
OglTexture EngineRenderContext::fillTexture(const OglTextureDesc& desc, const std::array<float, 4>& colour)
{
    const OglTexture target = acquireTexture(desc);
    OglProgram* program
        = impl_->programCache->program(ProgramText::fullScreenVertexSource(), ProgramText::fillFragmentSource());
    OglProgram::Binder binder(*program);
    setVec4(binder.uniform("ucolor"), colour.data());
    OglStates states;
    drawFullScreen(target, states);
    return target;
}

OglTexture EngineRenderContext::premultiplyTexture(const OglTexture& source, GLenum internalFormat)
{
    OglTextureDesc desc = source.desc;
    // A format of 0 keeps that of the source.
    if (internalFormat != 0)
        desc.internalFormat = internalFormat;
    const OglTexture target = acquireTexture(desc);
    // The source's format picks the shader variant, not the target's: GL_RGBA8 with four
    // components takes kOff, GL_RG8 with two takes kFeatureRG. The differing text makes them
    // separate programs in the cache.
    const bool rgba = internalFormatInfo(source.desc.internalFormat).count == 4;
    const char* pieces[3] = { ProgramText::kVersionHeader, rgba ? ProgramText::kOff : ProgramText::kFeatureRG,
        ProgramText::premultiplyFragmentBody().c_str() };
    OglProgram* program
        = impl_->programCache->program(ProgramText::fullScreenVertexSource(), OglShaderSource(pieces, 3));
    OglProgram::Binder binder(*program);
    OglProgram::TextureBinding binding(binder, "usrcsmp", source.id);
    OglStates states;
    drawFullScreen(target, states);
    return target;
}

// Changes the size by at most a factor of two per axis and pass, so that linear filtering does not
// skip texels on a large reduction. A 300 by 100 source starts at exponents 9 and 7; for a target
// of 7 and 7 it is drawn at 256 by 128, then at 128 by 128. If the exponents already match, the
// source itself is returned, so compare ids before releasing both.
OglTexture EngineRenderContext::resampleToLog2(const OglTexture& source, std::array<int32_t, 2> targetLog2)
{
    OglTexture result = source;
    int32_t w = ceilLog2(source.desc.width);
    int32_t h = ceilLog2(source.desc.height);
    OglSamplerParam sampler[2];
    sampler[0].name = GL_TEXTURE_MIN_FILTER;
    sampler[0].value = GL_LINEAR;
    sampler[1].name = GL_TEXTURE_WRAP_S;
    sampler[1].value = GL_CLAMP_TO_EDGE;
    // Moves one exponent a single step towards its target and holds it there, so an axis that
    // arrives early waits for the other.
    const auto step = [](int32_t current, int32_t target) {
        return current < target ? current + 1 : (current > target ? current - 1 : current);
    };
    while (w != targetLog2[0] || h != targetLog2[1]) {
        w = step(w, targetLog2[0]);
        h = step(h, targetLog2[1]);
        OglTextureDesc desc = source.desc;
        desc.width = 1u << w;
        desc.height = 1u << h;
        const OglTexture next = acquireTexture(desc);
        OglStates states;
        copyTexture(next, states, result, sampler, sampler + 2);
        // Intermediate results go back to the pool once they have been read, but the source
        // belongs to the caller and is never released here.
        if (result.id != source.id)
            releaseTexture(result);
        result = next;
    }
    return result;
}

// The name stays valid until the destructor deletes it. The queue has no lock, so calls must not
// come from several threads at once.
void EngineRenderContext::deleteTextureLater(GLuint name)
{
    impl_->pendingTextures.push_back(name);
}

void EngineRenderContext::deleteBufferLater(GLuint name)
{
    impl_->pendingBuffers.push_back(name);
}

OglProgramCache& EngineRenderContext::programs()
{
    return *impl_->programCache;
}

// The pool belongs to the owner, which must therefore outlive any use of this context that
// acquires or releases textures.
OglTexturePool& EngineRenderContext::texturePool()
{
    return impl_->owner->texturePool();
}

OglStreamBuffer& EngineRenderContext::vertexBuffer()
{
    return impl_->vertexBuffer;
}

OglProgram& EngineRenderContext::copyProgram()
{
    return *impl_->copyProgram;
}

GLuint EngineRenderContext::whiteTexture() const
{
    return impl_->white.name;
}

GLuint EngineRenderContext::blackTexture() const
{
    return impl_->black.name;
}

const std::string& EngineRenderContext::engineName() const
{
    return impl_->name;
}

EngineResourceOwner* EngineRenderContext::owner() const
{
    return impl_->owner;
}

} // namespace Qvx::PaintEngine
