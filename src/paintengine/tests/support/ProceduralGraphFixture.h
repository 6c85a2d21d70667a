#pragma once

// Procedural graphs for the engine's tests: packages written by the material engine's own package writer from
// graph text into a folder shelf, the OpenGL procedural pool on the test thread's manager context (so a render
// runs inside its submit, as on the engine thread), and a registration context that makes mirrors through the
// engine factory.
#include "archive/src/FileSystemArchive.h"
#include "engines/materialengine/src/TvarWriter.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectContext.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/tests/support/SurfaceFixture.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/TavrelsPoolGL.h"
#include "resources/tests/ResourceTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>

namespace Qvx::PaintEngine::Test {

// The graph of a package written from graph text into the folder `dir` as "<name>.tvar" and made a resource
// of `context` (kept in `packages`); null when it does not load.
inline ResourceTavrel* addGraphPackage(const QString& dir, ResourceContext* context, const std::string& name,
    const std::string& graphText, std::vector<Owner<ResourceTavrelPackage>>& packages)
{
    std::string error;
    const std::string bytes = TavrelEngine::writeTvar(graphText, error);
    EXPECT_TRUE(error.empty()) << error;
    QFile file(dir + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".tvar"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    auto package = ResourceTavrelPackage::create(QString::fromStdString(name),
        QUrl(QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".tvar")), context, QByteArray("v1"));
    EXPECT_TRUE(package);
    if (!package || package->graphs().empty())
        return nullptr;
    ResourceTavrel* graph = package->graphs()[0].get();
    packages.push_back(std::move(package));
    return graph;
}

// Packages on a folder shelf of their own resource registry.
struct GraphShelf
{
    GraphShelf()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        shelf = scope.registry->createContext(QStringLiteral("shelf"), folder.get());
    }
    // The graph URL of the package made from the graph text (written once per name).
    std::string add(const std::string& name, const std::string& graphText)
    {
        ResourceTavrel* graph = addGraphPackage(dir.path(), shelf, name, graphText, packages);
        if (!graph)
            return {};
        graphs[name] = graph;
        return AbstractResource::resourceUrl(graph).absolute().toString().toStdString();
    }

    QTemporaryDir dir;
    ResourcesTest::RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    std::vector<Owner<ResourceTavrelPackage>> packages;
    std::map<std::string, ResourceTavrel*> graphs;
};

class ProceduralGraphTest : public SurfaceTest
{
protected:
    void SetUp() override
    {
        useManagerContext = true;
        SurfaceTest::SetUp();
        if (HasFatalFailure())
            return;
        glPool = std::make_unique<Tavrels::TavrelsPoolGL>(
            TavrelAir::RendererOptions { 536870912, 32 }, TavrelAir::FormatOptions { 0x78F, 2 });
        ASSERT_TRUE(glPool->setEngineLibrary(QStringLiteral(LIMNEX_GL_ENGINE)));
        registerEngineTypes(factory);
        objects.registry = &registry;
        objects.factory = &factory;
        objects.proceduralPool = glPool.get();
    }
    void TearDown() override
    {
        registry.clear();
        glPool.reset();
        SurfaceTest::TearDown();
    }

    GraphShelf shelf;
    std::unique_ptr<Tavrels::TavrelsPoolGL> glPool;
    EngineFactory factory;
    EngineObjectRegistry registry;
    EngineObjectContext objects;
};

} // namespace Qvx::PaintEngine::Test
