#pragma once

// The integration fixture over the paint engine's own front end instead of the fake: the OpenGL manager gives
// the test thread and the engine thread contexts of one share group, and the services create the real binding.

#include "IntegrationFixture.h"
#include "datautils/src/PaintToolDefaults.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "renderservice/src/RenderService.h"

#include <array>
#include <functional>

namespace EngineIntegrationTest {

class RealEngineFixture : public IntegrationTest
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<QGLManager_>();
        QString message;
        ASSERT_TRUE(manager->isInitialized(&message)) << message.toStdString();
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
        ASSERT_TRUE(OglUtils::initializeGl());
        IntegrationTest::SetUp();
        manager->createThreadContext(&thread, false);
    }
    void TearDown() override
    {
        IntegrationTest::TearDown();
        manager.reset();
    }
    // `made` runs on every binding created, before the integration hands it a document.
    EngineIntegrationServices realServices(std::function<void(EngineFrontEndBinding&)> made = {})
    {
        EngineIntegrationServices s = services();
        s.createEngine
            = [this, made](const PaintEngine::EngineBudgets& budgets, QThread* engineThread, const char* name) {
                  std::unique_ptr<IEngineFrontEnd> created = EngineFrontEndBinding::create(budgets, engineThread, name);
                  real = static_cast<EngineFrontEndBinding*>(created.get());
                  if (made)
                      made(*real);
                  return created;
              };
        return s;
    }

    // The texture set painted on a scene's material (`materialUid`) at 2^log2Size texels, with only `channels`
    // (type, format) in place of the fixture's.
    void useSceneMaterial(uint64_t materialUid, int log2Size, std::initializer_list<std::pair<int, int>> channels)
    {
        material.setPrimitive("sceneMaterialUID", Primitive(materialUid));
        material.setPrimitive("sceneMaterialName", Primitive(std::string("Body")));
        material.setPrimitive("resolutionLog2", Primitive(Int2(log2Size, log2Size)));
        stack.clearArray("channels");
        for (const auto& [type, format] : channels)
            addChannel(stack, type, format);
    }
    // The integration of the real engine over a scene, answering the render service through a delegate the
    // service owns; null when no engine binding was made. The test removes the delegate from the service.
    RenderServiceDelegate* integrateForRenders(QObject* meshScene, QObject* collisionMesh)
    {
        SceneResources resources;
        resources.meshScene = meshScene;
        resources.collisionMesh = collisionMesh;
        integration = std::make_unique<EngineIntegration>(
            1, &thread, resources, &context, "TEST", EngineIntegration::TiledOutputs, realServices());
        if (!real)
            return nullptr;
        auto* delegate = new RenderServiceDelegate;
        RenderService::instance().setDelegate(delegate);
        delegate->setEngineIntegration(integration.get());
        return delegate;
    }

    static Qvx::PaintData::DataBlending normalBlending(uint32_t channels)
    {
        Qvx::PaintData::DataBlending b;
        b.channelTypes = channels;
        b.blendingMode = Qvx::PaintData::DataBlendingMode_Normal;
        b.opacity = 1.0f;
        return b;
    }
    // An enabled colour layer blending normally in every channel, appended to `layers`; its action stack.
    Object addColorLayer(Object layers)
    {
        Object layer = append(layers, "items", "DataLayerColor");
        layer.setPrimitive("enabled", Primitive(true));
        layer.as<Qvx::PaintData::DataLayerColor>()->perChannelBlending.push_back(normalBlending(~0u));
        Object actions = context.createObject("DataStackActions");
        layer.setObject("actions", actions);
        return actions;
    }
    // A fill of one plain colour in UV projection, on `channel` only.
    void addFill(Object actions, uint32_t channel, const std::array<float, 3>& colour)
    {
        Object fill = append(actions, "items", "DataActionFill");
        Object source = context.createObject("DataSourceUniform");
        source.setPrimitive("channelTypes", Primitive(channel));
        source.setPrimitive("opacity", Primitive(1.0f));
        source.setPrimitive("color", Primitive(Qvx::PaintData::Float3(colour[0], colour[1], colour[2])));
        fill.appendObject("sources", source);
        auto* f = fill.as<Qvx::PaintData::DataActionFill>();
        f->enabled = true;
        f->channelTypes = channel;
        f->uvSamplingWrap = Qvx::PaintData::DataSamplingWrap(3);
        f->uvTransformation0.scale = Qvx::PaintData::Float2(1, 1);
        f->uvTransformation1.scale = Qvx::PaintData::Float2(1, 1);
        f->dddSize = Qvx::PaintData::Float3(1, 1, 1);
        f->sideHardness = 0.5f;
        f->perChannelBlending.push_back(normalBlending(channel));
    }

    // The paint tool as the tool shelf makes it, painting red in every channel.
    Object redPaintTool()
    {
        Object tool = context.createObject("DataActionPaint");
        initializePaintAction(tool);
        Object red = context.createObject("DataSourceUniform");
        red.setPrimitive("channelTypes", Primitive(uint32_t(0xFFFFFFFFu)));
        red.setPrimitive("opacity", Primitive(1.f));
        red.setPrimitive("color", Primitive(Qvx::PaintData::Float3(1.f, 0.f, 0.f)));
        tool.appendObject("sourceColor", red);
        return tool;
    }

    std::unique_ptr<QGLManager_> manager;
    EngineFrontEndBinding* real = nullptr;
};

} // namespace EngineIntegrationTest
