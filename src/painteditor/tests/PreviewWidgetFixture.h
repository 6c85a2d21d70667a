#pragma once

// The editor previews' tests: the GL layer's manager with a context for the test thread, the paint classes,
// and a project document in the application state whose hash tells whether a preview touched it.
#include "TestEngineThread.h"
#include "WaitFor.h"
#include "archive/src/ArchiveSchemes.h"
#include "data/src/DataContext.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "log/tests/RecordingDelegate.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Qvx::test {

// The previews' widget contexts share with the GL layer's, as at start-up: before the application exists.
inline const bool kPreviewFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

class PreviewWidgetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPreviewFormatSet);
        PaintData::registerPaintDataClasses();
        K7AppState::resetInstance();
        manager = std::make_unique<QGLManager_>();
        QString message;
        if (!manager->isInitialized(&message))
            GTEST_SKIP() << message.toStdString();
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
        // Start-up mounts the Qt resources, where the previews' own plane lies.
        if (!AbstractArchive::mountedArchiveAt(QUrl(QStringLiteral("qt:///"))))
            qt = createQtScheme();

        Object root = project.createObject("DataDocument");
        project.setRoot(root);
        Object material = createMaterial(project, 1, "body", QSize(8, 8));
        root.appendObject("materials", material);
        K7AppState::instance()->setDocument(root);
        K7AppState::instance()->setEditedStack(MaterialPresenter(material).defaultStack());
    }

    void TearDown() override
    {
        K7AppState::resetInstance();
        manager.reset();
        qt.reset();
    }

    // A paint tool of the project with one uniform base-colour source.
    Object paintTool(float brushSize = 0.1f)
    {
        Object tool = project.create<PaintData::DataActionPaint>();
        initializePaintAction(tool);
        tool.getObject("brush").setPrimitive("brushSize", Primitive(brushSize));
        Object source = createUniformSource(project, 0.8f, 0.3f, 0.1f);
        source.setPrimitive("channelTypes", Primitive(uint32_t(1)));
        tool.appendObject("sourceColor", source);
        return tool;
    }

    // Shows `view` once its fixture is up.
    template <typename View> bool showPreview(View& view, const QSize& size)
    {
        view.resize(size);
        view.show();
        return waitFor([&] { return view.isVisible() && view.glWidget()->isVisible(); });
    }

    uint64_t projectHash() const { return project.root().hash({}, 1); }

    // The errors logged since the last call (or the fixture's start), a "channel: message" line each.
    std::string loggedErrors()
    {
        std::string out;
        for (const Recorded& entry : log.recorder->taken())
            if (entry.severity == LogSeverity::Error)
                out += (entry.channel + QStringLiteral(": ") + entry.message).toStdString() + "\n";
        return out;
    }

    GlobalRecorder log;
    std::unique_ptr<AbstractArchive> qt;
    std::unique_ptr<QGLManager_> manager;
    DataContext project;
};

// With the application's engine thread: a preview renders its private document on an engine of its own.
class PreviewEngineFixture : public PreviewWidgetFixture
{
protected:
    void SetUp() override
    {
        PreviewWidgetFixture::SetUp();
        if (IsSkipped())
            return;
        engineThread.start(*manager);
    }
    // Subclasses delete their previews first.
    void TearDown() override
    {
        engineThread.stop();
        PreviewWidgetFixture::TearDown();
        K7CoreApplication_::destroyInstance();
    }

    TestEngineThread engineThread;
};

} // namespace Qvx::test
