/*
 * Pins down the settings bags that DetailMapBaker creates for its kinds 0 to 9. Tables of expected
 * keys, labels, attributes and states are compared with a bag that has just been initialised, or
 * that has then been changed one value at a time. The state table uses a small text notation that
 * expectState() reads. The last two tests look at the order of change signals and at casts by
 * class name. No map is baked here, and the tests share only the constant key lists.
 */
#include "baking/src/AOProperties.h"
#include "baking/src/DetailMapBaker.h"
#include "baking/src/DistanceCommonProperties.h"
#include "baking/src/HeightProperties.h"
#include "baking/src/NormalCommonProperties.h"
#include "baking/src/SecondaryRaysCommonProperties.h"
#include "baking/src/ThicknessProperties.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"
#include "resources/src/MeshFileFilter.h"
#include "resources/src/ResourceImage.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

QSharedPointer<BakerProperties> definedBag(int kind)
{
    // The baker is a temporary that is gone at the end of this statement, so the bag has to work
    // without it from here on.
    QSharedPointer<BakerProperties> bag = DetailMapBaker(kind).createProperties();
    bag->init();
    return bag;
}

// Order counts as much as spelling: the lists are joined with + and compared element by element
// with the rows of a bag. These five come first in every expected list.
const QStringList kCommonKeys { "AbstractMapBaker.OutputSize", "AbstractMapBaker.UVSet",
    "AbstractMapBaker.DilationWidth", "AbstractMapBaker.ApplyDiffusion", "AbstractMapBaker.UDIMNumber" };
// These fourteen rows follow the five common ones in all ten kinds, which is why the label test
// reads mid(5, 14). A row added here shifts that window.
const QStringList kDetailKeys { "UseLowPolyAsHighPoly", "HiPolyMesh", "UseCage", "CageMesh", "MaxHeight", "MaxDepth",
    "RelativeScale", "SmoothNormals", "IgnoreBackface", "FilterMethod", "SubSampling", "SkewCorrection", "SkewMap",
    "InvertSkewCorrection" };
// Kinds 3, 4 and 6 add these straight after the detail rows.
const QStringList kSecondaryKeys { "NbSecondary", "MinDistance", "MaxDistance", "MaxDistanceRelativeScale", "Spread",
    "Distribution", "IgnoreBackfaceSecondary", "FilterMethodSecondary" };
// Kinds 1, 4 and 7 end with this pair. Kind 3 has an InvertGreen row but no ResultType, so its
// list names the key itself.
const QStringList kNormalKeys { "ResultType", "InvertGreen" };

// The keys under the root, in order, with their defaults, as documents store them.
QStringList storedRows(const BakerProperties& bag)
{
    QStringList rows;
    // Only the direct children of the root are visited, so a row nested deeper would not appear in
    // the list.
    for (QtProperty* row : bag.rootProperty()->subProperties())
        rows << QString::fromLatin1(bag.propertyId(row));
    return rows;
}

// Guards the stored layout: a key that is renamed, moved, added or dropped in any kind makes the
// list comparison fail.
TEST(DetailProperties, EveryBagStoresItsKeysInOrder)
{
    const QStringList base = kCommonKeys + kDetailKeys;
    // The position in this vector is the kind passed to DetailMapBaker, so entries cannot be
    // reordered. Kind 5 adds nothing to the base; kind 3 has the longest list, 5 + 14 + 8 + 4 = 31
    // keys.
    const std::vector<QStringList> expected {
        base + QStringList { "MaximizeRange" },
        base + kNormalKeys,
        base + QStringList { "ColorSource", "ColorGenerator" },
        base + kSecondaryKeys + QStringList { "Attenuation", "NormalMap", "NormalWP", "InvertGreen" },
        base + kSecondaryKeys + kNormalKeys,
        base,
        base + kSecondaryKeys + QStringList { "MaximizeRange" },
        base + QStringList { "TextureFileName", "HighPolyUVSet", "FilteringMode", "NormalMap" } + kNormalKeys,
        base + QStringList { "Mode", "Axis", "Normalization", "NormalizationScale" },
        base + QStringList { "Intensity", "SoftSaturate", "MaximizeRange" },
    };
    // The bound must match the number of entries in expected, which is indexed without a range
    // check.
    for (int kind = 0; kind < 10; ++kind) {
        const QSharedPointer<BakerProperties> bag = definedBag(kind);
        EXPECT_EQ(storedRows(*bag), expected[std::size_t(kind)]) << kind;
        // A fresh bag must hold its own defaults. A kind that starts with a special value
        // therefore has to change the default too: the mask bag, kind 5, starts with a dilation
        // width of 0, so 0 must also be its default.
        for (const QString& key : expected[std::size_t(kind)])
            EXPECT_EQ(bag->defaultValue(key.toLatin1()), bag->value(key.toLatin1()))
                << kind << " " << key.toStdString();
    }
}

TEST(DetailProperties, RowsTextsDefaultsAndAttributes)
{
    // Kind 3 carries the detail rows, the secondary ray rows and a file path row of its own, so
    // one bag covers most of the attributes checked here.
    const QSharedPointer<BakerProperties> bag = definedBag(3);
    QStringList labels;
    for (QtProperty* row : bag->rootProperty()->subProperties())
        labels << row->propertyName();
    // Skips the five common rows and takes the fourteen labels that match kDetailKeys one for one,
    // in the same order.
    EXPECT_EQ(labels.mid(5, 14),
        (QStringList { "Use Low Poly Mesh as High Poly Mesh", "High Definition Meshes", "Use Cage", "Cage File",
            "Max Frontal Distance", "Max Rear Distance", "Relative to Bounding Box", "Average Normals",
            "Ignore Backface", "Match", "Antialiasing", "Use skew correction", "Skew texture",
            "Invert skew correction" }));
    EXPECT_EQ(bag->property("SubSampling")->toolTip(), "Choosen antialiasing method");
    // A null QString equals an empty one, so this holds whether the tool tip was never set or was
    // set to nothing.
    EXPECT_EQ(bag->property("SkewMap")->toolTip(), QString());
    EXPECT_EQ(bag->attributeValue("SubSampling", "enumNames").toStringList(),
        (QStringList { "None", "Subsampling 2x2", "Subsampling 4x4", "Subsampling 8x8" }));

    // One attribute lookup. The expected value is a QVariant so that strings, lists and numbers
    // fit in the same table.
    struct Row
    {
        const char* key;
        const char* attribute;
        QVariant expected;
    };
    const QString meshes = meshFileDialogFilter();
    const QString images = imageFileFilter();
    // The distance limits belong together: a minimum of 1e-05 is 0.00001, which needs all five
    // decimals, as four would show it as 0.0000. The dependencies attribute names the switch that
    // governs a distance, RelativeScale for MaxHeight and MaxDistanceRelativeScale for
    // MinDistance.
    for (const Row& row : std::vector<Row> {
             { "HiPolyMesh", "datatype", "mesh" },
             { "HiPolyMesh", "filter", meshes },
             { "CageMesh", "defaultfilter", meshes },
             { "SkewMap", "datatype", "image" },
             { "SkewMap", "filter", images },
             { "NormalMap", "defaultfilter", images },
             { "MaxHeight", "dependencies", QStringList { "RelativeScale" } },
             { "MaxDepth", "maximum", 1.0 },
             { "MaxDepth", "singleStep", 0.005 },
             { "MaxDepth", "decimals", 4 },
             { "MinDistance", "dependencies", QStringList { "MaxDistanceRelativeScale" } },
             { "MinDistance", "minimum", 1e-05 },
             { "MinDistance", "decimals", 5 },
             { "MaxDistance", "maximum", 1.0 },
             { "NbSecondary", "maximum", 1000 },
             { "NbSecondary", "singleStep", 10 },
             { "Spread", "maximum", 180.0 },
         })
        EXPECT_EQ(bag->attributeValue(row.key, row.attribute), row.expected) << row.key << " " << row.attribute;
    // An invalid QVariant also converts to an empty list, so this line alone does not prove that
    // the row holds a list; the type check below does.
    EXPECT_EQ(bag->value("HiPolyMesh").toStringList(), QStringList());
    EXPECT_EQ(bag->value("MinDistance").toDouble(), 1e-05);
    EXPECT_EQ(bag->value("Distribution").toInt(), 1);
    EXPECT_EQ(bag->value("Attenuation").toInt(), 2);
    EXPECT_EQ(bag->value("NbSecondary").toInt(), 64);
    // The high definition meshes are a table of paths, while NormalMap takes a single path. The
    // two type ids need different editors and value types.
    EXPECT_EQ(bag->propertyManager()->propertyType(bag->property("HiPolyMesh")),
        Properties::VariantManager::filePathTableTypeId());
    EXPECT_EQ(
        bag->propertyManager()->propertyType(bag->property("NormalMap")), Properties::VariantManager::filePathTypeId());
    EXPECT_EQ(definedBag(7)->attributeValue("FilteringMode", "enumNames").toStringList(),
        (QStringList { "Nearest", "Bilinear" }));
    EXPECT_EQ(definedBag(7)->attributeValue("HighPolyUVSet", "enumNames").toStringList(),
        (QStringList { "UV 0", "UV 1", "UV 2" }));
    // Intensity has no upper limit of its own, and the largest double stands for that, in contrast
    // to the 1.0 set for MaxDepth.
    EXPECT_EQ(definedBag(9)->attributeValue("Intensity", "maximum").toDouble(), DBL_MAX) << "no maximum set";
}

// One expectation on a bag: "Key:on" / "Key:off" (its enabled flag) or "Key=text" (its value as text).
void expectState(const BakerProperties& bag, const QString& check, const std::string& trace)
{
    // A colon is looked for first, so a value containing one could not be written in the
    // "Key=text" form. For "CageMesh:off" the colon is at 8: the key is the first 8 characters and
    // the flag is what follows from 9.
    const int colon = check.indexOf(':');
    const int equals = check.indexOf('=');
    if (colon > 0) {
        const QtVariantProperty* property = bag.property(check.left(colon).toLatin1());
        // ASSERT leaves only this function, before the null pointer is used; the caller carries on
        // with its next check.
        ASSERT_NE(property, nullptr) << trace << " " << check.toStdString();
        // Any word other than "on" counts as off, so a misspelt flag would silently expect a
        // disabled row.
        EXPECT_EQ(property->isEnabled(), check.mid(colon + 1) == "on") << trace << " " << check.toStdString();
    } else {
        ASSERT_GT(equals, 0) << check.toStdString();
        // Values are compared as QVariant text: true becomes "true", 250.0 becomes "250" and
        // 0.00001 becomes "1e-05". "NormalMap=" expects an empty text.
        EXPECT_EQ(bag.value(check.left(equals).toLatin1()).toString(), check.mid(equals + 1))
            << trace << " " << check.toStdString();
    }
}

// Covers how one setting enables, locks or changes others. A cage switches off the distances,
// normal averaging and skew correction; without it the skew rows follow SkewCorrection again. With
// RelativeScale off, MaxHeight may be 250, and switching it back on clamps that to 1 while a
// MaxDepth of 0.01 stays. In the height bag a cage forces MaximizeRange to true and locks it;
// removing the cage unlocks the row but leaves it true.
TEST(DetailProperties, UpdateRules)
{
    struct Row
    {
        const char* what;
        int kind;
        // Applied from left to right on a fresh bag. An empty list tests the state straight after
        // init().
        std::vector<std::pair<const char*, QVariant>> changes;
        // Read by expectState() once all changes are done, so states in between go unchecked.
        QStringList checks;
    };
    // Some results depend on which change came last, not just on the final values. In the
    // occlusion bag NormalMap is enabled at first, yet switching UseLowPolyAsHighPoly on and off
    // leaves it disabled. In the texture bag ResultType is 0 in the world-space row, but toggling
    // NormalMap afterwards enables InvertGreen all the same. A path of three blanks counts as no
    // path. Reordering the changes of a row can therefore change what it must expect.
    const std::vector<Row> rows {
        { "fresh detail bag", 1, {},
            { "UseCage=false", "CageMesh:off", "RelativeScale=true", "SkewCorrection=false", "SkewCorrection:on",
                "SkewMap:off", "InvertSkewCorrection:off", "HiPolyMesh:on", "SmoothNormals:on", "MaxHeight:on",
                "InvertGreen:on", "ResultType=1" } },
        { "cage on", 1, { { "UseCage", true } },
            { "CageMesh:on", "SmoothNormals:off", "RelativeScale:off", "MaxHeight:off", "MaxDepth:off",
                "SkewCorrection:off", "SkewMap:off", "InvertSkewCorrection:off" } },
        { "cage off again with skew on", 1, { { "SkewCorrection", true }, { "UseCage", true }, { "UseCage", false } },
            { "CageMesh:off", "SmoothNormals:on", "RelativeScale:on", "MaxHeight:on", "MaxDepth:on",
                "SkewCorrection:on", "SkewMap:on", "InvertSkewCorrection:on" } },
        { "skew on without cage", 0, { { "SkewCorrection", true } }, { "SkewMap:on", "InvertSkewCorrection:on" } },
        { "skew on under a cage", 0, { { "UseCage", true }, { "SkewCorrection", true } },
            { "SkewMap:off", "InvertSkewCorrection:off" } },
        { "relative scale off lets large distances in", 0,
            { { "RelativeScale", false }, { "MaxHeight", 250.0 }, { "MaxDepth", 7.5 } },
            { "MaxHeight=250", "MaxDepth=7.5" } },
        { "relative scale on again clamps", 0,
            { { "RelativeScale", false }, { "MaxHeight", 250.0 }, { "RelativeScale", true } },
            { "MaxHeight=1", "MaxDepth=0.01" } },
        { "low poly as high poly", 0, { { "UseLowPolyAsHighPoly", true } },
            { "HiPolyMesh:off", "CageMesh:off", "UseCage:on", "MaxHeight:on" } },
        { "height cage forces normalisation", 0, { { "MaximizeRange", false }, { "UseCage", true } },
            { "MaximizeRange=true", "MaximizeRange:off" } },
        { "height cage off keeps the value", 0, { { "UseCage", true }, { "UseCage", false } },
            { "MaximizeRange=true", "MaximizeRange:on" } },
        { "normal map type", 1, { { "ResultType", 0 } }, { "InvertGreen:off" } },
        { "fresh occlusion bag", 3, {},
            { "NormalMap:on", "NormalMap=", "NormalWP:off", "InvertGreen:off", "Distribution=1" } },
        { "occlusion blank path", 3, { { "NormalMap", QStringLiteral("   ") } },
            { "NormalWP:off", "InvertGreen:off" } },
        { "occlusion real path", 3, { { "NormalMap", QStringLiteral("/maps/n.png") } },
            { "NormalWP:on", "InvertGreen:on" } },
        { "occlusion world-space normal map", 3,
            { { "NormalMap", QStringLiteral("/maps/n.png") }, { "NormalWP", true } },
            { "NormalWP:on", "InvertGreen:off" } },
        { "occlusion low as high off", 3, { { "UseLowPolyAsHighPoly", true }, { "UseLowPolyAsHighPoly", false } },
            { "NormalMap:off", "NormalWP:off", "InvertGreen:off", "HiPolyMesh:on" } },
        { "occlusion low as high on", 3, { { "UseLowPolyAsHighPoly", true } },
            { "NormalMap:on", "NormalWP:on", "InvertGreen:on", "HiPolyMesh:off" } },
        { "occlusion distances", 3, { { "MaxDistanceRelativeScale", false }, { "MaxDistance", 40.0 } },
            { "MaxDistance=40", "MinDistance=1e-05" } },
        { "occlusion distances relative again", 3,
            { { "MaxDistanceRelativeScale", false }, { "MaxDistance", 40.0 }, { "MaxDistanceRelativeScale", true } },
            { "MaxDistance=1" } },
        { "fresh mask bag", 5, {},
            { "AbstractMapBaker.DilationWidth=0", "AbstractMapBaker.DilationWidth:off",
                "AbstractMapBaker.ApplyDiffusion=false", "AbstractMapBaker.ApplyDiffusion:off" } },
        { "fresh thickness bag", 6, {},
            { "IgnoreBackfaceSecondary=false", "IgnoreBackfaceSecondary:off", "IgnoreBackface=true",
                "MaximizeRange:on" } },
        { "colour from mesh ids", 2, { { "ColorSource", 3 } }, { "ColorGenerator:on" } },
        { "colour from materials", 2, { { "ColorSource", 3 }, { "ColorSource", 1 } }, { "ColorGenerator:off" } },
        { "fresh colour bag", 2, {}, { "ColorGenerator:off", "ColorGenerator=1" } },
        { "fresh curvature bag", 9, {}, { "Intensity:off", "SoftSaturate=true", "MaximizeRange:on" } },
        { "curvature without saturation", 9, { { "SoftSaturate", false } }, { "Intensity:on", "MaximizeRange:off" } },
        { "fresh texture bag", 7, {}, { "ResultType:off", "InvertGreen:off", "FilteringMode=1" } },
        { "texture normal map", 7, { { "NormalMap", true } }, { "ResultType:on", "InvertGreen:on" } },
        { "texture world-space normal map", 7,
            { { "NormalMap", true }, { "ResultType", 0 }, { "NormalMap", false }, { "NormalMap", true } },
            { "ResultType:on", "InvertGreen:on" } },
        { "bent normals", 4, { { "ResultType", 0 } }, { "InvertGreen:off", "NbSecondary=64" } },
        { "fresh position bag", 8, {}, { "Axis:off", "Mode=0", "Normalization=1", "NormalizationScale=1" } },
        { "position on one axis", 8, { { "Mode", 1 } }, { "Axis:on" } },
        { "position back on all axes", 8, { { "Mode", 1 }, { "Mode", 0 } }, { "Axis:off" } },
    };
    for (const Row& row : rows) {
        // Each row gets a new bag, so no change leaks into the next row.
        const QSharedPointer<BakerProperties> bag = definedBag(row.kind);
        for (const auto& [key, value] : row.changes)
            bag->setPropertyValue(key, value);
        for (const QString& check : row.checks)
            expectState(*bag, check, row.what);
    }
}

// Kinds 0 and 6 must set MaximizeRange before they announce UseCage, so that a listener woken by
// UseCage already finds the forced value.
TEST(DetailProperties, ACageForcesNormalisationBeforeItIsSignalled)
{
    for (int kind : { 0, 6 }) {
        const QSharedPointer<BakerProperties> bag = definedBag(kind);
        // Starting from false makes the forcing a real change that emits a signal. It is done
        // before the spy is attached so that this change is not counted.
        bag->setPropertyValue("MaximizeRange", false);
        QSignalSpy changes(bag.get(), &Properties::Bag::valueChanged);
        bag->setPropertyValue("UseCage", true);
        // Stops here on any other count, because at(1) below needs the second entry.
        ASSERT_EQ(changes.size(), 2) << kind;
        EXPECT_EQ(changes.at(0).at(0).toByteArray(), QByteArray("MaximizeRange")) << kind;
        EXPECT_EQ(changes.at(1).at(0).toByteArray(), QByteArray("UseCage")) << kind;
        changes.clear();
        bag->setPropertyValue("UseCage", false);
        // Removing the cage changes one value only. MaximizeRange is not put back to the false it
        // had before, so nothing is signalled for it.
        ASSERT_EQ(changes.size(), 1) << kind;
        EXPECT_TRUE(bag->value("MaximizeRange").toBool()) << kind;
    }
}

// A bag can be found by the class name of a settings group, and the answer has to agree with the
// C++ type.
TEST(DetailProperties, BagsAnswerCastsByNameToTheirGroups)
{
    struct Row
    {
        int kind;
        bool secondary;
        bool normal;
        bool distance;
    };
    // The secondary group belongs to kinds 3, 4 and 6, the normal group to 1, 4 and 7, the
    // distance group to 0 and 6. Kind 3 has an InvertGreen row and still is not part of the normal
    // group.
    for (const Row& row : std::vector<Row> { { 0, false, false, true }, { 1, false, true, false },
             { 3, true, false, false }, { 4, true, true, false }, { 6, true, false, true }, { 7, false, true, false },
             { 8, false, false, false } }) {
        // init() is left out here because a cast depends on the type of the object and not on its
        // rows.
        const QSharedPointer<BakerProperties> bag = DetailMapBaker(row.kind).createProperties();
        // With several base classes, a base can sit at another address than the object itself.
        // Comparing with dynamic_cast catches an answer that has the right name but the wrong
        // address.
        EXPECT_EQ(bag->qt_metacast("Qvx::Baking::SecondaryRaysCommonProperties"),
            static_cast<void*>(dynamic_cast<SecondaryRaysCommonProperties*>(bag.get())))
            << row.kind;
        // The comparison above also passes when both sides are null, so the table states
        // separately whether the group must be there.
        EXPECT_EQ(bag->qt_metacast("Qvx::Baking::SecondaryRaysCommonProperties") != nullptr, row.secondary) << row.kind;
        EXPECT_EQ(bag->qt_metacast("Qvx::Baking::NormalCommonProperties") != nullptr, row.normal) << row.kind;
        EXPECT_EQ(bag->qt_metacast("Qvx::Baking::DistanceCommonProperties") != nullptr, row.distance) << row.kind;
        EXPECT_NE(bag->qt_metacast("Qvx::Baking::DetailProperties"), nullptr) << row.kind;
        EXPECT_NE(bag->qt_metacast("Qvx::Properties::Bag"), nullptr) << row.kind;
    }
}

} // namespace
} // namespace Qvx::test
