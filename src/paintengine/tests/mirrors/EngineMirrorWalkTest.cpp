/*
 * Builds a small paint document in memory, hands it to the engine harness, and checks the mirrors
 * the engine registered against a second opinion. Both sides are reduced to text lines of the form
 * "uid ClassName", one per mirror. One list comes from the harness registry; the other is the
 * output of a Python script that reads the same document from a temporary file. The lists are
 * compared element by element, so order, ids and class names must all match.
 */
#include "data/src/BinaryCodec.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Object.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataVersion.h"
#include "paintengine/tests/support/MirrorFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cxxabi.h>
#include <fstream>
#include <sstream>
#include <typeinfo>

namespace Qvx::PaintEngine::Test {
namespace {

std::string shortClassName(const EngineObjectBase& object)
{
    // The demangled name is a malloc'd buffer, or null on failure. It is copied into a string
    // before being freed, and freeing null does nothing.
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
    std::string name = status == 0 ? demangled : typeid(object).name();
    std::free(demangled);
    // Cuts after the last "::", so "A::B::Foo" gives "Foo", matching the script's unqualified
    // names.
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

class MirrorWalkTest : public ::testing::Test
{
protected:
    void SetUp() override { registerPaintDataClasses(); }
    void TearDown() override
    {
        // Order matters: the mirror tree and the document handle are dropped while the context
        // still exists, and the class registry goes last. SetUp registers the classes again for
        // the next test.
        engine.root.reset();
        document = Object();
        context.reset();
        DataTypeRegistry::destroyInstance();
    }
    Object make(const std::string& name) { return context->createObject(name); }
    Object append(Object owner, const std::string& member, const std::string& name)
    {
        Object child = make(name);
        owner.appendObject(member, child);
        return child;
    }
    Object set(Object owner, const std::string& member, const std::string& name)
    {
        Object child = make(name);
        owner.setObject(member, child);
        return child;
    }

    std::unique_ptr<DataContext> context = std::make_unique<DataContext>();
    Object document;
    MirrorHarness engine;
};

// The registry after setting a document, against a walk of the same document saved to a file and read by an
// independent reader: one mirror per followed object, each of the class its document class maps to.
TEST_F(MirrorWalkTest, TheRegistryHoldsExactlyTheMirrorsAWalkOfTheSavedDocumentFinds)
{
    document = make("DataDocument");
    context->setRoot(document);
    // The first material gets a bitmap and one stack, the second two stacks and no bitmap.
    for (int t = 0; t < 2; ++t) {
        Object material = append(document, "materials", "DataMaterial");
        if (t == 0)
            set(material, "normalMapBitmap", "DataBitmap");
        for (int s = 0; s < 1 + t; ++s) {
            Object stack = append(material, "stacks", "DataMaterialStack");
            append(stack, "channels", "DataChannel");
            append(stack, "channels", "DataChannel");
            Object selection = append(stack, "selections", "DataSelectionNode");
            set(selection, "actions", "DataStackActions");
            Object layers = set(stack, "stack", "DataStackLayers");
            for (int l = 0; l < 3; ++l) {
                Object layer = append(layers, "items", "DataLayerColor");
                set(layer, "actions", "DataStackActions"); // the test layer keeps no children
            }
            append(layers, "items", "DataLayerGroup"); // a folder without a sub-stack
        }
    }

    // The cast is unchecked and relies on the root having been created as "DataDocument".
    engine.setDocument(*static_cast<const DataDocument*>(document.instance()));
    std::vector<std::string> dump;
    for (const auto& entry : engine.registry.entries()) {
        ASSERT_NE(entry.second.object, nullptr);
        EXPECT_EQ(entry.first, entry.second.object->uid());
        dump.push_back(std::to_string(entry.first) + " " + shortClassName(*entry.second.object));
    }
    // Sorts by numeric uid, as stoull stops at the space: 9 comes before 10, which plain string
    // order would reverse.
    std::sort(dump.begin(), dump.end(),
        [](const std::string& a, const std::string& b) { return std::stoull(a) < std::stoull(b); });

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("document.bin")).toStdString();
    {
        // The inner scope closes the stream, flushing the file before the script opens it.
        std::ofstream out(path, std::ios::binary);
        BinaryEncoder encoder(out);
        encoder.writeHeader(PaintData::paintDataVersion);
        encoder.writeObject(document);
        encoder.finish();
    }
    QProcess walk;
    walk.start(QStringLiteral("python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/mirror_walk.py"), QString::fromStdString(path) });
    // False if python3 cannot start or runs past 60 seconds, so the exit code is read only after a
    // finished run.
    ASSERT_TRUE(walk.waitForFinished(60000));
    ASSERT_EQ(walk.exitCode(), 0) << walk.readAllStandardError().toStdString();
    std::vector<std::string> expected;
    std::istringstream lines(walk.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);)
        expected.push_back(line);

    // Root, 2 texture sets, 3 stacks, 6 channels, 3 selection nodes with their 3 action stacks, 3 layer stacks,
    // 12 layers, 1 bitmap.
    EXPECT_EQ(expected.size(), 34u);
    EXPECT_EQ(dump, expected);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
