#pragma once

// What the export tests that write files share: a render-service delegate that renders every asked input on
// the GL worker thread as a uniform RGBA32F texture, a two-texture-set project of 256 x 256 (base colour RGB8,
// roughness and metallic L8, height L16), and a fixture with a real GL worker thread and the file scheme.

#include "GlWorker.h"
#include "ThrowingResult.h"
#include "archive/src/ArchiveSchemes.h"
#include "datautils/tests/DocumentFixture.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/RenderService.h"
#include "renderservice/tests/FakeEngineResult.h"
#include "shaders/src/TextureCache.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ExportTest {

using namespace Qvx;

constexpr int kBaseColor = 0x1, kHeight = 0x2, kRoughness = 0x80, kMetallic = 0x2000;
constexpr int kL8 = 1, kRGB8 = 2, kL16 = 3;

// The uniform value each channel is rendered with.
inline std::array<float, 4> renderedValue(int channel)
{
    switch (channel) {
    case kBaseColor:
        return { 0.2f, 0.4f, 0.6f, 1.f };
    case kRoughness:
        return { 0.25f, 0.25f, 0.25f, 1.f };
    case kMetallic:
        return { 0.75f, 0.75f, 0.75f, 1.f };
    default:
        return { 0.5f, 0.5f, 0.5f, 1.f };
    }
}

// Renders every asked input on the GL worker thread as a uniform RGBA32F texture, but the channel
// `throwingChannel` (none by default) as a ThrowingResult; notes whether the export folder held its lock file
// meanwhile.
class UniformDelegate : public IRenderServiceDelegate
{
public:
    void render(const RenderDescList& descs, TextureRenderCallback callback) override
    {
        ++renders;
        lockSeen = lockSeen || QFileInfo::exists(lockPath);
        const int throwing = throwingChannel.load();
        OpenGlManager::runOnWorkerThread([descs, callback, throwing](OglUtils::OglContextData&) {
            RenderResultList results;
            for (const RenderDesc& desc : descs) {
                if (throwing != 0 && desc.channel == throwing) {
                    results.push_back(RenderResultPtr::create(std::make_unique<ThrowingResult>()));
                    continue;
                }
                const int w = 1 << desc.resolutionLog2[0], h = 1 << desc.resolutionLog2[1];
                const std::array<float, 4> v = renderedValue(desc.channel);
                std::vector<float> pixels(std::size_t(w * h * 4));
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = v[i % 4];
                GLuint id = 0;
                glGenTextures(1, &id);
                glBindTexture(GL_TEXTURE_2D, id);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, pixels.data());
                glBindTexture(GL_TEXTURE_2D, 0);
                results.push_back(RenderResultPtr::create(
                    std::make_unique<RenderServiceTest::FakeEngineResult>(3, EngineTexture { id, w, h, GL_RGBA32F })));
            }
            callback(descs, results);
        });
    }
    void render(const RenderDescList&, SurfaceRenderCallback) override { }
    OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation&, const PaintEngine::EngineRenderOptions&) override
    {
        return {};
    }
    void setRealtimeCallback(TextureRenderCallback) override { }
    void requestRealtimeRender(const RenderDescList&) override { }

    QString lockPath;
    std::atomic<int> throwingChannel { 0 };
    std::atomic<bool> lockSeen { false };
    std::atomic<int> renders { 0 };
};

struct Project : DataUtilsTest::PaintDocument
{
    Project()
    {
        setUp(material, "Body", stack);
        Object arm = append(document, "materials", "DataMaterial");
        Object armStack = append(arm, "stacks", "DataMaterialStack");
        armStack.setObject("stack", context.createObject("DataStackLayers"));
        setUp(arm, "Arm", armStack);
        stacks = { stack, armStack };
    }
    void setUp(Object set, const char* name, Object stackObject)
    {
        set.setPrimitive("sceneMaterialName", Primitive(std::string(name)));
        set.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(8, 8)));
        for (const auto& [type, format] :
            { std::pair { kBaseColor, kRGB8 }, { kRoughness, kL8 }, { kMetallic, kL8 }, { kHeight, kL16 } }) {
            Object channel = append(stackObject, "channels", "DataChannel");
            channel.setPrimitive("type", Primitive(PaintData::EnumBase(type)));
            channel.setPrimitive("format", Primitive(PaintData::EnumBase(format)));
        }
    }
    QList<Object> stacks;
};

class ExportWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        delegate = new UniformDelegate;
        delegate->lockPath = folder.filePath(QStringLiteral(".lock"));
        RenderService::instance().setDelegate(delegate);
        worker = std::make_unique<GlWorker>();
    }
    void TearDown() override
    {
        worker.reset();
        RenderService::instance().setDelegate(nullptr);
    }

    std::unique_ptr<AbstractArchive> fileScheme { createFileScheme() };
    QTemporaryDir folder;
    Project project;
    UniformDelegate* delegate = nullptr; // owned by the render service
    std::unique_ptr<GlWorker> worker;
};

} // namespace ExportTest
