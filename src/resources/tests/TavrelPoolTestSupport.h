#pragma once

// The shape package of the material engine's fixtures as a package resource on a folder shelf, and the
// helpers the pool tests share.

#include "ResourceTestSupport.h"
#include "TavrelTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "engines/materialengine/src/TvarWriter.h"
#include "paintdata/src/DataTweaks.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/TavrelImageRender.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx::ResourcesTest {

using TweakList = PaintData::DataPointerArray<PaintData::DataTweakBase>;
using SourceList = PaintData::DataPointerArray<PaintData::DataProceduralInputsSource>;

inline std::string shapeGraphText()
{
    return readFile(QStringLiteral(LIMNEX_SOURCE_DIR "/src/engines/materialengine/tests/data/shape.tvg")).toStdString();
}

inline TweakList hardnessTweak(float hardness)
{
    TweakList tweaks;
    auto tweak = std::make_unique<PaintData::DataTweakFloat>();
    tweak->identifier = "hardness";
    tweak->value = hardness;
    tweaks.pushBack(std::move(tweak));
    return tweaks;
}

// The shape node's grey at the centre of pixel (x, y) of a w x h image.
inline float shapeAt(int x, int y, int w, int h, float hardness)
{
    const float u = (x + 0.5f) / w - 0.5f, v = (y + 0.5f) / h - 0.5f;
    const float r = 2.f * std::sqrt(u * u + v * v);
    return r <= hardness ? 1.f : (r >= 1.f ? 0.f : (1.f - r) / (1.f - hardness));
}

// Runs the engine's fixture checker (numpy and PIL) on an image; its largest difference in 8-bit steps, or
// -1 when it could not run.
inline double shapeDifference(const QImage& image, float hardness)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("shape.png"));
    if (!image.save(png))
        return -1;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/engines/materialengine/tests/data/check_shape.py"), png,
            QString::number(hardness) });
    if (!python.waitForFinished(20000))
        return -1;
    bool ok = false;
    const double difference = QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? difference : -1;
}

struct ShapeShelf
{
    ShapeShelf()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        shelf = scope.registry->createContext(QStringLiteral("shelf"), folder.get());
        std::string error;
        const std::string bytes = TavrelEngine::writeTvar(shapeGraphText(), error);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(writeFile(dir.filePath(QStringLiteral("shape.tvar")), QByteArray::fromStdString(bytes)));
        package = ResourceTavrelPackage::create(
            QStringLiteral("shape"), QUrl(QStringLiteral("/shape.tvar")), shelf, QByteArray("v1"));
        EXPECT_TRUE(package);
        if (package && !package->graphs().empty())
            graph = package->graphs()[0].get();
        EXPECT_TRUE(graph);
    }
    std::string graphUrl() const { return AbstractResource::resourceUrl(graph).absolute().toString().toStdString(); }

    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    Owner<ResourceTavrelPackage> package;
    ResourceTavrel* graph = nullptr;
};

} // namespace Qvx::ResourcesTest
