// A complete paint document saved with the binary codec, read back, compared and dumped for inspection.

#include "CompleteDocument.h"
#include "PaintClasses.h"
#include "data/src/BinaryCodec.h"
#include "data/src/DynamicValue.h"
#include "data/src/HashVisitor.h"
#include "data/src/Translation.h"
#include "data/src/XMLDocumentDumper.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataVersion.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sstream>

using namespace PaintClassesTest;
using Qvx::DataTypeRegistry;

namespace {

class DocumentCodec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerPaintDataClasses();
        registerPaintPresetClasses();
        document_ = DocumentBuilder(context_).build();
        context_.setRoot(document_);
        int seed = 0;
        fillValues(document_.instance(), document_.instance()->descriptor(), seed);
    }
    void TearDown() override
    {
        document_ = Object();
        DataTypeRegistry::destroyInstance();
    }

    std::string encode(const Object& object) const
    {
        std::stringstream stream;
        Qvx::BinaryEncoder encoder(stream);
        encoder.writeHeader(paintDataVersion);
        encoder.writeObject(object);
        encoder.finish();
        return stream.str();
    }

    static std::uint64_t hashWithoutUids(const Object& object)
    {
        return Qvx::contentHash(object, QStringList { "*/uid" }, 1);
    }

    DataContext context_;
    Object document_;
};

} // namespace

TEST_F(DocumentCodec, ACompleteDocumentReadsBackEqual)
{
    std::istringstream in(encode(document_));
    std::uint32_t storedVersion = 0;
    const Qvx::DynamicValue value = Qvx::binaryDecodeValue(in, paintDataVersion, &storedVersion);
    EXPECT_EQ(storedVersion, 51u);

    auto [translated, loadedContext] = Qvx::translateToData(value);
    ASSERT_NE(loadedContext, nullptr);
    const Object loaded = loadedContext->root();
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.typeName(), "DataDocument");

    // Every member of every object, uids and weak references included, comes back as it was saved.
    expectDeepCopy(document_.instance(), loaded.instance(), document_.instance()->descriptor());
    EXPECT_EQ(hashWithoutUids(loaded), hashWithoutUids(document_));

    // The hash sees a change anywhere in the tree.
    Object channel = loaded.getObjectAt("materials", 0).getObjectAt("stacks", 0).getObjectAt("channels", 0);
    channel.setPrimitive("userName", Primitive("renamed"));
    EXPECT_NE(hashWithoutUids(loaded), hashWithoutUids(document_));
}

TEST_F(DocumentCodec, ACloneDiffersOnlyByItsIdentities)
{
    // Fresh uids, and weak references that follow them: apart from these the content is the same.
    const Object copy = document_.clone();
    EXPECT_NE(copy.uid(), document_.uid());
    EXPECT_NE(hashWithoutUids(copy), hashWithoutUids(document_));
    const QStringList identities { "*/uid", "*/selection", "*/model" };
    EXPECT_EQ(Qvx::contentHash(copy, identities, 1), Qvx::contentHash(document_, identities, 1));
    // A copy into a context of its own keeps the uids and saves to the very same bytes.
    const std::unique_ptr<DataContext> twin = document_.cloneAsContext();
    EXPECT_EQ(encode(twin->root()), encode(document_));
}

TEST_F(DocumentCodec, TheDebugDumpIsWellFormedXmlNamingEveryClass)
{
    const QString base = QDir(Qvx::testTempDir()).filePath("paint-document");
    QString fileName;
    {
        Qvx::XMLDocumentDumper dumper(base);
        ASSERT_TRUE(dumper.isOpen());
        fileName = dumper.fileName();
        document_.accept(dumper);
    }
    EXPECT_EQ(fileName, base + ".dump.xml");
    EXPECT_EQ(QProcess::execute("xmllint", { "--noout", fileName }), 0);

    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray dump = file.readAll();
    std::set<std::string> present;
    collectClasses(document_.instance(), document_.instance()->descriptor(), present);
    for (const std::string& name : present) {
        EXPECT_TRUE(dump.contains(QByteArray::fromStdString(name))) << name;
    }
}
