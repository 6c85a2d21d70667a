#pragma once

// A GL fixture for the material sampler: the OpenGL manager with contexts for the test thread, a "GL Render
// Thread" and a "Material Sampling Thread", the sampler on them, a resource context "shelf" over the Qt
// resources, and builders of uniform sources and whole-tool presets.
#include "archive/src/QtResourceArchive.h"
#include "data/src/DataContext.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/UniformValue.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "previewengines/src/MaterialProcessor.h"
#include "previewengines/src/ResourceSamplerService.h"
#include "previewengines/src/SamplerResources.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::SamplerTest {

using Service = ResourceSamplerService_;
using Textures = Service::ChannelsTextures;

// The engine's, the sampling thread's and the test's contexts share their textures only in one share group.
inline const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

class SamplerFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        registerToolPresetClasses();
        initShaderResources();
        initSamplerResources();
        qt = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
        ASSERT_TRUE(qt->mount());
        manager = std::make_unique<QGLManager_>();
        QString message;
        if (!manager->isInitialized(&message))
            GTEST_SKIP() << message.toStdString();
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
        ASSERT_TRUE(OglUtils::initializeGl());
        manager->createThreadContext(&engineThread, false);
        engineThread.setObjectName(QStringLiteral("GL Render Thread"));
        engineThread.start();
        manager->createThreadContext(&samplingThread, false);
        samplingThread.setObjectName(QStringLiteral("Material Sampling Thread"));
        samplingThread.start(QThread::LowestPriority);
        shelf = registry.createContext(QStringLiteral("shelf"), qt.get());
        Service::create(&engineThread);
        service = Service::instance();
        ASSERT_NE(service, nullptr);
        Service::setSamplingThread(&samplingThread);
        QObject::connect(
            service->processor(), &MaterialProcessor::layerComputed, service->processor(), [this] { ++renders; },
            Qt::DirectConnection);
    }

    void TearDown() override
    {
        if (!manager || !manager->isInitialized())
            return;
        manager->runInContext([this] {
            held.clear();
            presets.clear();
        });
        Service::destroy();
        EXPECT_EQ(Service::instance(), nullptr);
        samplingThread.quit();
        samplingThread.wait();
        engineThread.quit();
        engineThread.wait();
        manager->runInContext([] { OGLHelpers::releaseTextureCache(); });
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A uniform source of the colour for the channels of `channelTypes`.
    Object uniformSource(DataContext& context, uint32_t channelTypes, const PaintData::Float3& colour)
    {
        Object source = createUniformSource(context, UniformValue::channelDefault(int(channelTypes)));
        source.setPrimitive("channelTypes", Primitive(channelTypes));
        source.setPrimitive("color", Primitive(colour));
        return source;
    }

    // A whole-tool preset of a paint tool whose colour source paints the base colour.
    ResourcePreset* preset(const QString& name, const PaintData::Float3& colour)
    {
        Object tool = data.createObject("DataActionPaint");
        Object brush = data.createObject("DataBrush");
        brush.setObject("stampsEmitter", data.createObject("DataEmitterStroke"));
        tool.setObject("brush", brush);
        tool.appendObject("sourceColor", uniformSource(data, 1, colour));
        presets.push_back(ownResource(new ResourcePreset(name, tool, ToolPreset, shelf)));
        return presets.back().get();
    }

protected:
    ResourcesManager_ registry;
    std::unique_ptr<QtResourceArchive> qt;
    std::unique_ptr<QGLManager_> manager;
    QThread engineThread;
    QThread samplingThread;
    ResourceContext* shelf = nullptr;
    Service* service = nullptr;
    std::atomic<int> renders { 0 };
    DataContext data;
    std::vector<Owner<ResourcePreset>> presets;
    std::vector<Textures> held;
};

} // namespace Qvx::SamplerTest
