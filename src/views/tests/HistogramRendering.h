#pragma once

// What the histogram tests put in place of the engine: a render-service delegate that keeps each request until
// the test answers it with a texture uploaded here, an engine result that owns that texture and reports "dirty"
// on demand, and the OpenGL manager whose GUI-thread context the generator counts on.

#include "AppDocument.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "renderservice/src/IEngineResult.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/RenderService.h"

#include <QObject>
#include <memory>
#include <vector>

namespace ViewsTest {

class DirtyNotifier : public QObject
{
    Q_OBJECT

signals:
    void dirty();
};

class TextureResult : public Qvx::IEngineResult
{
public:
    explicit TextureResult(Qvx::EngineTexture texture)
        : texture_(texture)
    {
    }
    ~TextureResult() override
    {
        if (texture_.id != 0)
            Qvx::OpenGlManager::runInContext([this] { glDeleteTextures(1, &texture_.id); });
    }

    uint64_t id() const override { return 1; }
    int status() const override { return TextureDelivered; }
    bool isDirty() const override { return false; }
    uint64_t textureBytes() const override { return 0; }
    void collectDirty(Qvx::DirtyRegion&) const override { }
    Qvx::EngineTexture texture() override { return texture_; }
    Qvx::EngineTexture takeTexture() override { return texture_; }
    QMetaObject::Connection connectDirty(QObject* context, std::function<void()> onDirty) override
    {
        return QObject::connect(&notifier, &DirtyNotifier::dirty, context, std::move(onDirty));
    }

    DirtyNotifier notifier;

private:
    Qvx::EngineTexture texture_;
};

// Keeps every request; the test answers them in any order.
class HeldRequestsDelegate : public Qvx::IRenderServiceDelegate
{
public:
    struct Held
    {
        Qvx::RenderDescList descs;
        Qvx::TextureRenderCallback callback;
    };

    void render(const Qvx::RenderDescList& descs, Qvx::TextureRenderCallback callback) override
    {
        held.push_back({ descs, std::move(callback) });
    }
    void render(const Qvx::RenderDescList&, Qvx::SurfaceRenderCallback) override { }
    Qvx::OglUtils::OglAutoTexture fillWithPadding(
        const Qvx::PaintEngine::EnginePaddingOperation&, const Qvx::PaintEngine::EngineRenderOptions&) override
    {
        return {};
    }
    void setRealtimeCallback(Qvx::TextureRenderCallback) override { }
    void requestRealtimeRender(const Qvx::RenderDescList&) override { }

    std::vector<Held> held;
};

// A texture of `width` x `height` texels given as floats, four per texel, stored in `internalFormat`.
inline Qvx::EngineTexture uploadTexture(int width, int height, GLenum internalFormat, const std::vector<float>& rgba)
{
    Qvx::EngineTexture t;
    Qvx::OpenGlManager::runInContext([&] {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    });
    t.width = width;
    t.height = height;
    t.internalFormat = internalFormat;
    return t;
}

// The application document, an OpenGL manager and the held-requests delegate in the render service.
class HistogramFixture : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        manager_ = std::make_unique<Qvx::QGLManager_>();
        if (!manager_->isInitialized())
            GTEST_SKIP() << "no OpenGL";
        delegate = new HeldRequestsDelegate;
        Qvx::RenderService::instance().setDelegate(delegate);
    }
    void TearDown() override
    {
        Qvx::RenderService::instance().setDelegate(nullptr);
        delegate = nullptr;
        manager_.reset();
        AppDocument::TearDown();
    }

    // Answers request `index` with a result owning `texture`, which is returned for dirty notices.
    TextureResult* answer(size_t index, Qvx::EngineTexture texture)
    {
        auto result = std::make_unique<TextureResult>(texture);
        TextureResult* raw = result.get();
        const Qvx::RenderResultPtr wrapped(new Qvx::RenderResultWrapper(std::move(result)));
        const HeldRequestsDelegate::Held held = delegate->held.at(index);
        held.callback(held.descs, { wrapped });
        return raw;
    }
    void answerEmpty(size_t index)
    {
        const HeldRequestsDelegate::Held held = delegate->held.at(index);
        held.callback(held.descs, {});
    }

    HeldRequestsDelegate* delegate = nullptr;

private:
    std::unique_ptr<Qvx::QGLManager_> manager_;
};

} // namespace ViewsTest
