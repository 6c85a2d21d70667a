#pragma once

// A package of procedural graphs written into a temporary folder and opened from a resource context of its own,
// and a resource lookup that answers the URLs a test names.

#include "archive/src/FileSystemArchive.h"
#include "datautils/src/ResourceLookup.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/tests/TavrelTestSupport.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace ViewsTest {

class UrlLookup : public Qvx::IResourceLookup
{
public:
    Qvx::AbstractResource* findResourceByUrl(const QString& url, void*, int mode) const override
    {
        return mode == 1 ? resources.value(url) : nullptr;
    }
    QMap<QString, Qvx::AbstractResource*> resources;
};

struct TavrelShelf
{
    // Writes and opens the package of that description; `graphs` holds its graphs in order.
    void open(const std::string& description)
    {
        ASSERT_TRUE(folder.mount());
        shelf = registry.createContext(QStringLiteral("shelf"), &folder);
        ASSERT_TRUE(Qvx::ResourcesTest::writeFile(
            dir.filePath(QStringLiteral("p.tvar")), Qvx::ResourcesTest::packageWith(description)));
        package = Qvx::ResourceTavrelPackage::create(QStringLiteral("p"), QUrl(QStringLiteral("/p.tvar")), shelf, "v1");
        ASSERT_TRUE(package);
        for (const Qvx::LockedRef<Qvx::ResourceTavrel>& graph : package->graphs())
            graphs.push_back(graph.get());
    }

    QTemporaryDir dir;
    Qvx::ResourcesManager_ registry;
    Qvx::FileSystemArchive folder { QUrl::fromLocalFile(dir.path()), Qvx::AbstractArchive::ReadWrite };
    Qvx::ResourceContext* shelf = nullptr;
    Qvx::Owner<Qvx::ResourceTavrelPackage> package;
    std::vector<Qvx::ResourceTavrel*> graphs;
};

} // namespace ViewsTest
