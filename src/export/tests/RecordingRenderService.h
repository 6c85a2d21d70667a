#pragma once

// A render-service delegate that renders nothing: it records what it is asked, keeps the callbacks for the test
// to call, and answers padding calls with a copy of the texture they name. Installed into the process's render
// service for the life of the object.

#include "oglutils/src/OglInclude.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/RenderService.h"

#include <vector>

namespace ExportTest {

struct RenderRecord
{
    std::vector<Qvx::RenderDescList> descs;
    std::vector<Qvx::TextureRenderCallback> callbacks;
    std::vector<Qvx::PaintEngine::EnginePaddingOperation> paddings;
    std::vector<Qvx::PaintEngine::EngineRenderOptions> paddingOptions;
    std::vector<std::vector<float>> paddedPixels; // RGBA floats of each texture handed to padding
    std::vector<GLint> paddedFormats; // and its internal format
};

class RecordingDelegate : public Qvx::IRenderServiceDelegate
{
public:
    explicit RecordingDelegate(RenderRecord* record)
        : record_(record)
    {
    }
    void render(const Qvx::RenderDescList& descs, Qvx::TextureRenderCallback callback) override
    {
        record_->descs.push_back(descs);
        record_->callbacks.push_back(callback);
    }
    void render(const Qvx::RenderDescList& descs, Qvx::SurfaceRenderCallback) override
    {
        record_->descs.push_back(descs);
    }
    Qvx::OglUtils::OglAutoTexture fillWithPadding(const Qvx::PaintEngine::EnginePaddingOperation& operation,
        const Qvx::PaintEngine::EngineRenderOptions& options) override
    {
        record_->paddings.push_back(operation);
        record_->paddingOptions.push_back(options);
        // The texture to pad travels as the first pass-through value.
        const GLuint source = GLuint(operation.passThrough[0]);
        GLint width = 0, height = 0, format = 0;
        glBindTexture(GL_TEXTURE_2D, source);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        std::vector<float> pixels(std::size_t(width * height * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        record_->paddedPixels.push_back(pixels);
        record_->paddedFormats.push_back(format);
        Qvx::OglUtils::OglTextureDesc desc;
        desc.width = uint32_t(width);
        desc.height = uint32_t(height);
        desc.internalFormat = GL_RGBA32F; // the copy keeps the values, not the precision
        return Qvx::OglUtils::OglAutoTexture::create(desc, pixels.data(), GL_RGBA);
    }
    void setRealtimeCallback(Qvx::TextureRenderCallback) override { }
    void requestRealtimeRender(const Qvx::RenderDescList&) override { }

private:
    RenderRecord* record_;
};

// Installs a recording delegate for its lifetime; `installed` false leaves the service without one.
class RecordingRenderService
{
public:
    explicit RecordingRenderService(bool installed = true)
    {
        Qvx::RenderService::instance().setDelegate(installed ? new RecordingDelegate(&record) : nullptr);
    }
    ~RecordingRenderService() { Qvx::RenderService::instance().setDelegate(nullptr); }
    RecordingRenderService(const RecordingRenderService&) = delete;
    RecordingRenderService& operator=(const RecordingRenderService&) = delete;

    RenderRecord record;
};

} // namespace ExportTest
