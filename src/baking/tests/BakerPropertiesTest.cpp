/*
 * Checks the parameter bags of the bakers and the factories and requirements of the detail map
 * bakers. The bag tests set rows and read them through the accessors, which convert and clamp the
 * stored numbers. The factory tests walk one table whose order is the kind number, so factory,
 * texts and properties class are compared row by row. The requirement tests replace the
 * process-wide CPU feature source, and one starts a child process with an older OpenGL to see
 * which refusal is reported first.
 */
#include "baking/src/BakerProperties.h"

#include "baking/src/AOProperties.h"
#include "baking/src/DetailMapBaker.h"
#include "baking/src/DetailMapBakerFactory.h"
#include "baking/src/DistanceCommonProperties.h"
#include "baking/src/NormalCommonProperties.h"
#include "baking/src/SecondaryRaysCommonProperties.h"
#include "baking/src/ThicknessProperties.h"
#include "baking/src/UdimTile.h"
#include "baking/tests/support/ChildProcess.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/CpuFeatures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

const QString kEnumNames = QStringLiteral("enumNames");

// A bag has no rows until init() has run, so the tests start from one that is already defined.
std::unique_ptr<BakerProperties> definedProperties()
{
    auto bag = std::make_unique<BakerProperties>();
    bag->init();
    return bag;
}

TEST(BakerProperties, FreshBagHasTheSixCommonRows)
{
    auto bag = definedProperties();
    // The row stores exponents of two, not pixels: the default of 9 reads as 2^9 = 512.
    EXPECT_EQ(bag->outputSize(), QSize(512, 512));
    EXPECT_EQ(bag->uvSet(), 0);
    EXPECT_EQ(bag->dilationWidth(), 1);
    EXPECT_TRUE(bag->applyDiffusion());
    EXPECT_EQ(bag->udimTile(), QSize(0, 0));
    EXPECT_EQ(bag->attributeValue("AbstractMapBaker.UVSet", kEnumNames).toStringList(),
        (QStringList { "UV 0", "UV 1", "UV 2", "UV 3", "UV 4", "UV 5", "UV 6", "UV 7" }));
    // Six ids against the five labels below; the sixth, UVMax, is registered without being shown.
    EXPECT_EQ(bag->propertyIds().size(), 6);

    QStringList labels;
    for (QtProperty* row : bag->rootProperty()->subProperties())
        labels << row->propertyName();
    EXPECT_EQ(labels,
        (QStringList { "Output Size", "UV Set", "Dilation width", "Apply Diffusion", "UDIM tile (mari notation)" }));
    QtVariantProperty* uvMax = bag->property("AbstractMapBaker.UVMax");
    ASSERT_NE(uvMax, nullptr);
    EXPECT_EQ(uvMax->propertyName(), QStringLiteral("UV max"));
    EXPECT_EQ(uvMax->value().toInt(), 8);
    EXPECT_FALSE(bag->defaultValue("AbstractMapBaker.UVMax").isValid()) << "set on the property only";
    EXPECT_EQ(bag->defaultValue("AbstractMapBaker.OutputSize").toSize(), QSize(9, 9));
    // The exponent 13 stands for 8192 pixels, the largest side the accessor returns.
    EXPECT_EQ(bag->attributeValue("AbstractMapBaker.OutputSize", QStringLiteral("maximum")).toSize(), QSize(13, 13));
    EXPECT_EQ(bag->attributeValue("AbstractMapBaker.DilationWidth", QStringLiteral("maximum")).toInt(), 128);
    EXPECT_EQ(
        bag->property("AbstractMapBaker.OutputSize")->toolTip(), QStringLiteral("Output size of the generated map"));
}

TEST(BakerProperties, AccessorsStayInTheirBounds)
{
    auto bag = definedProperties();
    // The value model clamps to 5..13; past it (a wider range) the accessor clamps on its own.
    bag->setAttribute("AbstractMapBaker.OutputSize", QStringLiteral("minimum"), 0);
    // The range is widened first, since otherwise the value model would clamp the next assignment
    // and the accessor's own limit would go untested.
    bag->setAttribute("AbstractMapBaker.OutputSize", QStringLiteral("maximum"), 20);
    bag->setPropertyValue("AbstractMapBaker.OutputSize", QSize(4, 14));
    // Exponent 4 would be 16 and is raised to 32; exponent 14 would be 16384 and is lowered to
    // 8192.
    EXPECT_EQ(bag->outputSize(), QSize(32, 8192));
    bag->setAttribute("AbstractMapBaker.DilationWidth", QStringLiteral("minimum"), -5);
    // The lowered minimum lets -3 be stored, so the 0 below comes from the accessor.
    bag->setPropertyValue("AbstractMapBaker.DilationWidth", -3);
    EXPECT_EQ(bag->dilationWidth(), 0);
    // One bag serves all texts, and "abc" follows "1024" on purpose of the check: a text that does
    // not parse gives tile 0, 0 and not the previous tile.
    for (const auto& [text, tile] : std::vector<std::pair<QString, QSize>> { { "1001", { 0, 0 } }, { "1010", { 9, 0 } },
             { "1011", { 0, 1 } }, { "1024", { 3, 2 } }, { "abc", { 0, 0 } } }) {
        bag->setPropertyValue("AbstractMapBaker.UDIMNumber", text);
        EXPECT_EQ(bag->udimTile(), tile) << text.toStdString();
    }
}

TEST(BakerProperties, UvMaxRebuildsTheUvSetNames)
{
    struct Row
    {
        // The UV set chosen before UVMax changes.
        int selected;
        int uvMax;
        QStringList names;
        // The index that must be selected afterwards.
        int expected;
        bool enabled;
    };
    // UVMax sets how many names there are, and the selection is kept as long as it fits. Index 5
    // with three names falls to the last one, 2, while index 1 stays. With 0 or -1 a single " ---
    // " remains, index 0 is selected and the row is disabled.
    for (const Row& row :
        std::vector<Row> { { 5, 3, { "UV 0", "UV 1", "UV 2" }, 2, true }, { 1, 3, { "UV 0", "UV 1", "UV 2" }, 1, true },
            { 4, 0, { " --- " }, 0, false }, { 2, -1, { " --- " }, 0, false } }) {
        SCOPED_TRACE(row.uvMax);
        // Each row begins with the full list of eight names, so a selection such as 5 is possible
        // before the list shrinks.
        auto bag = definedProperties();
        bag->setPropertyValue("AbstractMapBaker.UVSet", row.selected);
        ASSERT_EQ(bag->uvSet(), row.selected);
        bag->setPropertyValue("AbstractMapBaker.UVMax", row.uvMax);
        EXPECT_EQ(bag->attributeValue("AbstractMapBaker.UVSet", kEnumNames).toStringList(), row.names);
        EXPECT_EQ(bag->uvSet(), row.expected);
        EXPECT_EQ(bag->property("AbstractMapBaker.UVSet")->isEnabled(), row.enabled);
    }
}

TEST(UdimTile, ParsesMariNumbers)
{
    struct Row
    {
        const char* text;
        bool ok;
        int column;
        int row;
    };
    // 1011 leaves 10 after subtracting 1001, which is column 0 of row 1; 1010 leaves 9 and is the
    // last column of row 0. Refused texts must give 0, 0.
    for (const Row& r : std::vector<Row> { { "1001", true, 0, 0 }, { "1010", true, 9, 0 }, { "1020", true, 9, 1 },
             { "1011", true, 0, 1 }, { "1000", false, 0, 0 }, { "abc", false, 0, 0 }, { "0999", false, 0, 0 },
             { "", false, 0, 0 } }) {
        // No row expects -7, so an output the parser fails to write is noticed.
        int column = -7;
        int row = -7;
        EXPECT_EQ(parseUdimNumber(QString::fromLatin1(r.text), column, row), r.ok) << r.text;
        EXPECT_EQ(column, r.column) << r.text;
        EXPECT_EQ(row, r.row) << r.text;
    }
}

// What one factory is expected to produce. The row owns its factory, which makes it movable but
// not copyable.
struct KindRow
{
    std::unique_ptr<AbstractMapBakerFactory> factory;
    const char* identifier;
    const char* label;
    const char* secondaryName;
    const char* propertiesClass;
};

// Lists the factories in the order of their kind numbers, 0 for height to 9 for curvature. The
// position of a row is itself checked, so a new kind has to be inserted at its own number here and
// in kDescriptions.
std::vector<KindRow> kindTable()
{
    std::vector<KindRow> rows;
    // Takes ownership of the factory passed as a plain pointer, so the calls below can use new
    // directly.
    auto add = [&rows](AbstractMapBakerFactory* f, const char* id, const char* label, const char* secondary,
                   const char* cls) {
        rows.push_back({ std::unique_ptr<AbstractMapBakerFactory>(f), id, label, secondary, cls });
    };
    add(new HeightDetailMapBakerFactory, "heightfrommesh", "Height Map from Mesh", "Height from mesh",
        "Qvx::Baking::HeightProperties");
    add(new NormalDetailMapBakerFactory, "normalfrommesh", "Normal Map from Mesh", "Normal from mesh",
        "Qvx::Baking::NormalProperties");
    add(new ColorDetailMapBakerFactory, "colorfrommesh", "Color Map from Mesh", "Color from mesh",
        "Qvx::Baking::ColorProperties");
    add(new AODetailMapBakerFactory, "aofrommesh", "Ambient Occlusion Map from Mesh", "Ambient occlusion from mesh",
        "Qvx::Baking::AOProperties");
    add(new BentNormalsDetailMapBakerFactory, "bentnormalsfrommesh", "Bent Normals Map from Mesh",
        "Bent normals from mesh", "Qvx::Baking::BentNormalsProperties");
    add(new MaskDetailMapBakerFactory, "maskfrommesh", "Opacity Mask from Mesh", "Mask from mesh",
        "Qvx::Baking::MaskProperties");
    add(new ThicknessDetailMapBakerFactory, "thicknessfrommesh", "Thickness Map from Mesh", "Thickness from mesh",
        "Qvx::Baking::ThicknessProperties");
    add(new TextureDetailMapBakerFactory, "texturefrommesh", "Transferred Texture from Mesh", "Texture from mesh",
        "Qvx::Baking::TextureProperties");
    add(new PositionDetailMapBakerFactory, "positionfrommesh", "Position Map from Mesh", "Position from mesh",
        "Qvx::Baking::PositionProperties");
    add(new CurvatureDetailMapBakerFactory, "curvaturefrommesh", "Curvature Map from Mesh", "Curvature from mesh",
        "Qvx::Baking::CurvatureFromMeshProperties");
    return rows;
}

// Indexed by kind(), so the order must follow kindTable(): entry 3 is the ambient occlusion text,
// as row 3 is its factory.
const char* const kDescriptions[] = {
    "This baker allows you to extract a height map from a high definition mesh.",
    "This baker allows you to extract a tangent space normal map from a high definition mesh.",
    "This baker allows you to extract an identification map (useful for masking).",
    "This baker allows you to extract an ambient occlusion map(soft shadowing in occluded areas).",
    "This baker allows you to extract the average direction of ambient lighting.\nThe computation is very similar to "
    "the ambient occlusion (from mesh) baker.",
    "This baker allows you to create an opacity map using a high poly mesh.\nIt will generate a grayscale binary image "
    "based on the ray casting results.",
    "This baker allows you to extract the width of the mesh at each point averaged over directions opposite to the "
    "normal.\nIt is very similar to the ambient occlusion baker except it will cast the rays in the opposite direction "
    "of the surface normal.",
    "This baker allows you to transfer an existing texture from an object to another.\nIt can be used, for example, to "
    "project a texture on different UV coordinates.",
    "This baker allows you to extract a position map from a high definition mesh.",
    "This baker allows you to extract a curvature map from a high definition mesh.",
};

TEST(DetailMapBaker, EachFactoryMakesItsKind)
{
    // Counts along with the table; a baker whose kind differs from its row's position fails the
    // comparison below.
    int kind = 0;
    for (const KindRow& row : kindTable()) {
        SCOPED_TRACE(row.identifier);
        std::unique_ptr<AbstractMapBaker> baker(row.factory->create());
        ASSERT_NE(baker, nullptr);
        // The factory returns the abstract type, and kind() and secondaryName() are reached
        // through the concrete one.
        auto* detail = qobject_cast<DetailMapBaker*>(baker.get());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->kind(), kind++);
        EXPECT_EQ(baker->identifier(), QString::fromLatin1(row.identifier));
        EXPECT_EQ(baker->label(), QString::fromLatin1(row.label));
        EXPECT_EQ(detail->secondaryName(), row.secondaryName);
        EXPECT_EQ(baker->description(), QString::fromLatin1(kDescriptions[detail->kind()]));
        // Creating a baker does not create its properties; they appear with initProperties().
        EXPECT_EQ(baker->properties(), nullptr);
        baker->initProperties();
        const QSharedPointer<BakerProperties> properties = baker->properties();
        ASSERT_NE(properties, nullptr);
        // Compares the exact class of the bag, where a cast would also accept a class derived from
        // it.
        EXPECT_STREQ(properties->metaObject()->className(), row.propertiesClass);
        EXPECT_NE(qobject_cast<DetailProperties*>(properties.get()), nullptr);
        // The root property carries the baker's label as its name.
        EXPECT_EQ(properties->rootProperty()->propertyName(), baker->label());
        EXPECT_EQ(properties->outputSize(), QSize(512, 512));
        // A second call must keep the existing bag, or values already set in it would be lost.
        baker->initProperties();
        EXPECT_EQ(baker->properties(), properties) << "made once";
        // A mask is binary: its bag turns dilation off.
        EXPECT_EQ(baker->parameterValue("AbstractMapBaker.DilationWidth").toInt(),
            QByteArray(row.identifier) == "maskfrommesh" ? 0 : 1);
    }
    // Kinds run from 0 to 9. A number outside them gives an empty name and no properties instead
    // of an error.
    EXPECT_EQ(DetailMapBaker(12).secondaryName(), std::string());
    EXPECT_EQ(DetailMapBaker(12).createProperties(), nullptr);
    EXPECT_EQ(DetailMapBaker().kind(), 1) << "the normal map by default";
}

TEST(DetailMapBaker, ParameterClassesAnswerCastsToTheirGroups)
{
    // Kind 6 is thickness: it has the secondary-ray and distance groups but not the normal group.
    const QSharedPointer<BakerProperties> thickness = DetailMapBaker(6).createProperties();
    EXPECT_NE(dynamic_cast<SecondaryRaysCommonProperties*>(thickness.get()), nullptr);
    EXPECT_NE(dynamic_cast<DistanceCommonProperties*>(thickness.get()), nullptr);
    EXPECT_EQ(dynamic_cast<NormalCommonProperties*>(thickness.get()), nullptr);
    // Kind 3 is ambient occlusion, whose class is separate from the thickness class although the
    // bakers are alike.
    const QSharedPointer<BakerProperties> ao = DetailMapBaker(3).createProperties();
    EXPECT_NE(qobject_cast<AOProperties*>(ao.get()), nullptr);
    EXPECT_EQ(qobject_cast<ThicknessProperties*>(ao.get()), nullptr);
    // createProperties() only constructs the bag; declaring the rows is left to init().
    EXPECT_FALSE(ao->isDefined());
    // The shared pointer knows its QObject: a weak QObject pointer can be taken from it.
    QWeakPointer<QObject> weak = ao.toWeakRef();
    EXPECT_FALSE(weak.isNull());
}

// Replaces the real CPU query. It reports the features as known and includes SSE2, but leaves out
// the SSE3 bit.
std::uint32_t withoutSse3()
{
    return CpuFeatureKnown | CpuFeatureSse2;
}

TEST(DetailMapBaker, RequirementsNeedGl33ThenSse3)
{
    // Has to exist before the check, which asks the current context for its GL version.
    GlTestContext context;
    ASSERT_TRUE(context.isValid()) << context.error().toStdString();
    DetailMapBaker baker(3);
    // A text of its own shows that a passed check leaves the reason alone.
    QString reason = QStringLiteral("untouched");
    EXPECT_TRUE(baker.checkRequirements(&reason));
    EXPECT_EQ(reason, QStringLiteral("untouched"));

    // The source is static and so holds for every DetailMapBaker in the process until it is set
    // again.
    DetailMapBaker::setCpuFeatureSource(&withoutSse3);
    EXPECT_FALSE(baker.checkRequirements(&reason));
    EXPECT_EQ(reason, QStringLiteral("REQUIRED_SSE3_MISSING\n"));
    // Callers that want only the answer may pass null for the reason.
    EXPECT_FALSE(baker.checkRequirements(nullptr));
    // Null brings back the built-in query; without this, later tests in the same process would
    // still find SSE3 missing.
    DetailMapBaker::setCpuFeatureSource(nullptr);
    EXPECT_TRUE(baker.checkRequirements(nullptr));
}

// Run by the next test in a child process whose Mesa offers OpenGL 3.0 only; prints the reason.
TEST(DetailMapBaker, ChildReportsItsReason)
{
    // Skipped in a normal run, where the variable is not set, because the test needs the
    // environment the parent prepares.
    if (qEnvironmentVariableIsEmpty("LIMNEX_BAKING_REQUIREMENTS_CHILD"))
        GTEST_SKIP() << "run by RequirementsRefuseOpenGl30";
    // Asks for 3.0, as the default request may be for a version this child cannot provide.
    GlTestContext context(3, 0);
    ASSERT_TRUE(context.isValid()) << context.error().toStdString();
    // Both requirements now fail at once, so the printed reason tells which is tested first.
    DetailMapBaker::setCpuFeatureSource(&withoutSse3);
    QString reason;
    const bool available = DetailMapBaker(1).checkRequirements(&reason);
    // The parent sees this line alone and searches for it literally, so its wording has to match
    // the text expected there. The brackets make blanks at the ends of the reason visible.
    std::printf("available=%d reason=[%s]\n", int(available), reason.toUtf8().constData());
}

TEST(DetailMapBaker, RequirementsRefuseOpenGl30)
{
    // The first argument names the test to run, the second the variable that keeps it from
    // skipping itself.
    const QString output = runUnderOpenGl30("DetailMapBaker.ChildReportsItsReason", "LIMNEX_BAKING_REQUIREMENTS_CHILD");
    // The GL reason comes first, even though SSE3 is missing too; the blank after the name is kept.
    EXPECT_TRUE(output.contains(QStringLiteral("available=0 reason=[REQUIRED_EXTENSIONS_MISSING:\nGL_VERSION_3_3 ]")))
        << output.toStdString();
}

// Translators get the texts under the classes' full names, as the build's include path lets lupdate find them.
TEST(DetailMapBaker, LupdateListsTheTextsUnderTheirClasses)
{
    // Written to the temporary directory, so the source tree stays unchanged.
    const QString ts = testTempDir() + "/baking.ts";
    QProcess lupdate;
    // Qt 5's own tool, whatever the chooser on PATH points at.
    const QString tool = QFile::exists("/usr/lib/qt5/bin/lupdate") ? "/usr/lib/qt5/bin/lupdate" : "lupdate";
    lupdate.start(tool,
        { "-I", QStringLiteral(LIMNEX_SOURCE_DIR "/src"), QStringLiteral(LIMNEX_SOURCE_DIR "/src/baking/src"), "-ts",
            ts });
    // Waits up to 60 seconds. It also returns false if the tool could not be started, so a missing
    // lupdate fails the test here.
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    QFile file(ts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // tr() looks texts up under the class name with its namespaces, so an entry under the bare
    // class name would never be found at run time.
    EXPECT_TRUE(text.contains("<name>Qvx::Baking::BakerProperties</name>"));
    EXPECT_TRUE(text.contains("<name>Qvx::Baking::DetailMapBaker</name>"));
    EXPECT_TRUE(text.contains("<source>Opacity Mask from Mesh</source>"));
    EXPECT_TRUE(text.contains("an ambient occlusion map(soft shadowing in occluded areas).</source>"));
    // The version is put in for %1 at run time, so translators see the pattern and not a finished
    // message such as the one the child prints.
    EXPECT_TRUE(text.contains("<source>REQUIRED_EXTENSIONS_MISSING:\n%1</source>"));
    EXPECT_TRUE(text.contains("<source>REQUIRED_SSE3_MISSING\n</source>"));
    EXPECT_TRUE(text.contains("<source>UDIM tile (mari notation)</source>"));
    // The label of the hidden UVMax row is a plain string outside tr(), so it must not reach the
    // translators.
    EXPECT_FALSE(text.contains("<source>UV max</source>")) << "not translated";
}

} // namespace
} // namespace Qvx::test
