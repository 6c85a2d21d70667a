#pragma once

// A registry of fake shelf resources for the resource lists: contexts of kind 1 (shelves and projects) unless
// a test asks for another kind, and resources described by ResourceSpec.

#include "resourcesdb/tests/ResourcesDbTestSupport.h"

#include <QDir>

namespace Qvx::ResourcesViewTest {

using ResourcesDBTest::FakeResource;
using ResourcesDBTest::ResourceSpec;

struct ShelfRegistry : ResourcesDBTest::Registry
{
    ShelfRegistry()
    {
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        for (const char* name : { "shelf", "other", "project1" })
            manager->createContext(QString::fromLatin1(name), nullptr, 1);
        manager->createContext(QStringLiteral("session"), nullptr, 0);
    }
};

} // namespace Qvx::ResourcesViewTest
