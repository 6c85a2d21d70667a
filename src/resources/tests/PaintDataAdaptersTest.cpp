// The resource model behind the paint-data decode and URL pass: a real project archive, context and image kind.

#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataResourceUrls.h"
#include "resources/src/DataUrlConverter.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/PaintDataProjectArchive.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"

#include <QBuffer>
#include <QTemporaryDir>

namespace Qvx::ResourcesTest {
namespace {

// Sets up a mounted, writable archive over a temporary directory, with a context named "project"
// on top, so that URLs resolve to real entries.
struct AdapterFixture : ::testing::Test
{
    AdapterFixture()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        project = scope.registry->createContext(QStringLiteral("project"), folder.get());
    }
    // The assertion leaves only this method, so after a failed open the test is marked as failed
    // but carries on without the entry.
    void write(const QString& path, const QByteArray& bytes)
    {
        ArchiveDevice device(folder.get(), QUrl(path), QIODevice::WriteOnly);
        ASSERT_TRUE(device.isOpen());
        device.device()->write(bytes);
    }

    // Declared first and so destroyed last: the directory must outlast the registry and the
    // archive that work on it.
    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* project = nullptr;
};

TEST_F(AdapterFixture, TheNormalMapLinkOfAnOldProjectBecomesAnImageOfItsContext)
{
    const Image::Surface normals = patternSurface(Image::RGBA8, 8, 8, false);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QString error;
    ASSERT_TRUE(writeImageResourceData(normals, &bytes, error));
    // The entry name is the version in the link written next: "version=9a.image" leads to
    // "resources/9a.image".
    write(QStringLiteral("resources/9a.image"), bytes.data());
    write(QStringLiteral("paint/normal.link"), "/maps/normal.png?version=9a.image\n");

    PaintDataProjectArchive access(folder.get(), project);
    PaintDataSerializerContext context(&access);
    PaintDataCreatedResource* created = loadNormalMapLink(&context);
    ASSERT_NE(created, nullptr);
    // The resource's own URL keeps its name in one path segment.
    EXPECT_EQ(created->resourceUrlText(), "resource://project/maps%2Fnormal.png?version=9a.image");
    EXPECT_EQ(created->metaData(QStringLiteral("NormalMapFormat"), 1), 1);
    ASSERT_EQ(context.createdResources.size(), 1u);
    auto* holder = dynamic_cast<PaintDataImageResource*>(created);
    ASSERT_NE(holder, nullptr);
    // Ownership moves from the holder to the test, so the image is released when this owner ends.
    Owner<ResourceImage> image = holder->takeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->usage(), AbstractResource::Usages(AbstractResource::TEXTURE));
    EXPECT_EQ(image->context(), project);
    // The read lock loads the content; the surface is looked at only while it is held.
    ResourceLockGuard guard(ResourceLockGuard::Read, image.get());
    ASSERT_NE(image->surface(), nullptr);
    EXPECT_TRUE(samePixels(*image->surface(), normals));

    // The archive can still be read here, but without a context there is nothing for the image to
    // belong to, so the loader gives null. A missing entry is likewise reported as no value and
    // not as an error.
    PaintDataProjectArchive withoutContext(folder.get(), nullptr);
    PaintDataSerializerContext none(&withoutContext);
    EXPECT_EQ(loadNormalMapLink(&none), nullptr);
    EXPECT_EQ(access.readEntry(QStringLiteral("paint/none")), std::nullopt);
}

TEST_F(AdapterFixture, TheConverterRewritesTheUrlsOfARealDocument)
{
    // Comes before the first createObject, which names its classes by string.
    PaintData::registerPaintDataClasses();
    // The converters below are never given a context; they find the project through the document's
    // data context.
    DataContext data(project);
    Object document = data.createObject("DataDocument");
    data.setRoot(document);
    Object material = data.createObject("DataMaterial");
    // The URL sits two levels below the root, in the bitmap of a material, so the pass has to walk
    // the object tree to reach it.
    document.appendObject("materials", material);
    Object bitmap = data.createObject("DataBitmap");
    bitmap.setPrimitive("urlToBitmapRes", Primitive(std::string("/maps/normal.png?version=9a.image")));
    material.setObject("normalMapBitmap", bitmap);

    DataUrlConverter converter(DataUrlConverter::ABSOLUTE_URLS);
    PaintData::convertResourceUrls(document, converter);
    EXPECT_EQ(converter.sourceContext(), project);
    EXPECT_EQ(material.getObject("normalMapBitmap").getByteArray("urlToBitmapRes"),
        "resource://project/maps/normal.png?version=9a.image");

    // Runs on the document that was just rewritten, so the two passes together must give back the
    // first text exactly.
    DataUrlConverter back(DataUrlConverter::RELATIVE_URLS);
    PaintData::convertResourceUrls(document, back);
    EXPECT_EQ(
        material.getObject("normalMapBitmap").getByteArray("urlToBitmapRes"), "/maps/normal.png?version=9a.image");
}

} // namespace
} // namespace Qvx::ResourcesTest
