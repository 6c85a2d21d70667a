/*
 * Pins the member tables of the engine classes against the reflected document classes they follow.
 * Each table is reached through T::Members::instance() and flattened by rowOf into a TableRow of
 * plain values, so tables of unrelated classes can be compared side by side. Tables without a
 * parent go through one loop over two parallel lists; tables with a parent are checked one at a
 * time, because the parent is compared by address. The counts are literals, so a document class
 * that gains a field fails here until its table and the number here follow. The last test is
 * independent of the tables and holds the log channel names to their exact text.
 */
#include "data/src/ClassDescriptor.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/actions/EngineActionDecal.h"
#include "paintengine/src/actions/EngineActionEraser.h"
#include "paintengine/src/actions/EngineActionFill.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineLogChannels.h"
#include "paintengine/src/mirrors/EngineActionFilterColorSelection.h"
#include "paintengine/src/mirrors/EngineActionFilterCompareOp.h"
#include "paintengine/src/mirrors/EngineActionFilterLevels.h"
#include "paintengine/src/mirrors/EngineActionFilterProcedural.h"
#include "paintengine/src/mirrors/EngineBitmap.h"
#include "paintengine/src/mirrors/EngineChannel.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineLayerPaintBase.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/src/mirrors/EngineProcedural.h"
#include "paintengine/src/mirrors/EngineProceduralInputsSource.h"
#include "paintengine/src/mirrors/EngineReference.h"
#include "paintengine/src/mirrors/EngineSourceBitmap.h"
#include "paintengine/src/mirrors/EngineSourceProcedural.h"
#include "paintengine/src/mirrors/EngineStackLayers.h"

#include <gtest/gtest.h>
#include <string>

namespace Qvx::PaintEngine {
namespace {

// The row is not a template, which lets results for different engine classes sit in one array. It
// owns nothing: its pointers refer to the caller's literal, to another table and to the document
// class's name.
struct TableRow
{
    const char* engineClass;
    // Counts the table's own entries, without those of its parents: the eraser's row has 1
    // although the brush table it chains to has 9.
    std::size_t entries;
    // The parent table, or null for a table that starts a chain. Tests compare the address, so a
    // different table with equal contents does not pass.
    const EngineObjectBase::Members* base;
    const char* documentClass;
    std::size_t documentFields; // the document class's own reflected fields
};

// The name is only a label supplied by the caller and says nothing about T itself. T needs a
// nested Members with a static instance(), and its documentClass() must not be null because it is
// dereferenced here.
template <typename T> TableRow rowOf(const char* name)
{
    const auto& table = T::Members::instance();
    return { name, table.size(), table.base(), table.documentClass()->name, table.documentClass()->fieldCount };
}

// Every member table built so far: its entry count, its base table and the document class it follows. Tables of
// classes still to come join this list with their classes.
TEST(EngineMemberTables, EachTableHasOneEntryPerFieldOfItsDocumentClass)
{
    // There is no column for the base table, since each class in this list must have none. One
    // number serves both for the table's size and for the document class's field count.
    struct Expected
    {
        const char* engineClass;
        std::size_t entries;
        const char* documentClass;
    };
    // Rows are matched by index with the list built below, so a new class goes into both at the
    // same position.
    const Expected expected[] = {
        { "EngineReference", 3, "DataReference" },
        { "EngineChannel", 3, "DataChannel" },
        { "EngineDocument", 4, "DataDocument" },
        { "EngineMaterial", 13, "DataMaterial" },
        { "EngineMaterialStack", 4, "DataMaterialStack" },
        { "EngineStackLayers", 1, "DataStackLayers" },
        { "EngineLayerBase", 9, "DataLayerBase" },
        { "EngineBitmap", 3, "DataBitmap" },
        { "EngineProcedural", 6, "DataProcedural" },
        { "EngineProceduralInputsSource", 2, "DataProceduralInputsSource" },
    };
    const TableRow built[] = {
        rowOf<EngineReference>("EngineReference"),
        rowOf<EngineChannel>("EngineChannel"),
        rowOf<EngineDocument>("EngineDocument"),
        rowOf<EngineMaterial>("EngineMaterial"),
        rowOf<EngineMaterialStack>("EngineMaterialStack"),
        rowOf<EngineStackLayers>("EngineStackLayers"),
        rowOf<EngineLayerBase>("EngineLayerBase"),
        rowOf<EngineBitmap>("EngineBitmap"),
        rowOf<EngineProcedural>("EngineProcedural"),
        rowOf<EngineProceduralInputsSource>("EngineProceduralInputsSource"),
    };
    // Has to be fatal: the loop takes its bound from one array and indexes both, so unequal
    // lengths could read past the end of the expected rows.
    ASSERT_EQ(std::size(built), std::size(expected));
    for (std::size_t i = 0; i < std::size(built); ++i) {
        // Adds the class name to failures in this pass, which would otherwise show only bare
        // numbers from a shared line.
        SCOPED_TRACE(expected[i].engineClass);
        // Both sides are hand-written labels, so a mismatch means the two lists are out of step,
        // not that a table is wrong.
        EXPECT_STREQ(built[i].engineClass, expected[i].engineClass);
        EXPECT_EQ(built[i].entries, expected[i].entries);
        EXPECT_EQ(built[i].base, nullptr);
        EXPECT_STREQ(built[i].documentClass, expected[i].documentClass);
        // Checks the document side against the same number. If DataMaterial grew to 14 fields
        // while its table stayed at 13 entries, the entry check would still pass and this one
        // would fail.
        EXPECT_EQ(built[i].documentFields, expected[i].entries);
    }
}

// Tables of derived engine classes chain to their base class's table, each following its own document class.
TEST(EngineMemberTables, DerivedTablesChainToTheirBaseTable)
{
    // These two tables are the upper levels of the longest chain tested here. With the eraser at
    // the end it runs 1 entry, then 9, then 4, which makes 14 over the three tables.
    const TableRow actionBase = rowOf<EngineActionBase>("EngineActionBase");
    const TableRow brushBase = rowOf<EngineActionBrushBase>("EngineActionBrushBase");
    EXPECT_EQ(actionBase.entries, 4u);
    EXPECT_EQ(actionBase.base, nullptr);
    EXPECT_STREQ(actionBase.documentClass, "DataActionBase");
    EXPECT_EQ(actionBase.documentFields, 4u);
    EXPECT_EQ(brushBase.entries, 9u);
    EXPECT_EQ(brushBase.base, &EngineActionBase::Members::instance());
    EXPECT_STREQ(brushBase.documentClass, "DataActionBrushBase");
    EXPECT_EQ(brushBase.documentFields, 9u);
    const TableRow paintLayer = rowOf<EngineLayerPaintBase>("EngineLayerPaintBase");
    EXPECT_EQ(paintLayer.entries, 1u);
    // The parent is itself a chain start with 9 entries, checked in the test above; the paint
    // layer's table holds just the 1 field its own document class adds.
    EXPECT_EQ(paintLayer.base, &EngineLayerBase::Members::instance());
    EXPECT_STREQ(paintLayer.documentClass, "DataLayerPaintBase");
    EXPECT_EQ(paintLayer.documentFields, 1u);
    const TableRow fill = rowOf<EngineActionFill>("EngineActionFill");
    EXPECT_EQ(fill.entries, 17u);
    // Fill hangs directly on the action base and not on the brush base, so the 9 brush entries are
    // no part of its chain.
    EXPECT_EQ(fill.base, &EngineActionBase::Members::instance());
    EXPECT_STREQ(fill.documentClass, "DataActionFill");
    EXPECT_EQ(fill.documentFields, 17u);
    const TableRow levels = rowOf<EngineActionFilterLevels>("EngineActionFilterLevels");
    EXPECT_EQ(levels.entries, 1u);
    EXPECT_EQ(levels.base, &EngineActionBase::Members::instance());
    EXPECT_STREQ(levels.documentClass, "DataActionFilterLevels");
    EXPECT_EQ(levels.documentFields, 1u);
    const TableRow compare = rowOf<EngineActionFilterCompareOp>("EngineActionFilterCompareOp");
    EXPECT_EQ(compare.entries, 8u);
    EXPECT_EQ(compare.base, &EngineActionBase::Members::instance());
    EXPECT_STREQ(compare.documentClass, "DataActionFilterCompareOp");
    EXPECT_EQ(compare.documentFields, 8u);
    const TableRow selection = rowOf<EngineActionFilterColorSelection>("EngineActionFilterColorSelection");
    EXPECT_EQ(selection.entries, 5u);
    EXPECT_EQ(selection.base, &EngineActionBase::Members::instance());
    EXPECT_STREQ(selection.documentClass, "DataActionFilterColorSelection");
    EXPECT_EQ(selection.documentFields, 5u);
    const TableRow proceduralFilter = rowOf<EngineActionFilterProcedural>("EngineActionFilterProcedural");
    EXPECT_EQ(proceduralFilter.entries, 3u);
    EXPECT_EQ(proceduralFilter.base, &EngineActionBase::Members::instance());
    EXPECT_STREQ(proceduralFilter.documentClass, "DataActionFilterProcedural");
    EXPECT_EQ(proceduralFilter.documentFields, 3u);
    const TableRow procedural = rowOf<EngineSourceProcedural>("EngineSourceProcedural");
    EXPECT_EQ(procedural.entries, 4u);
    // Source classes have a root of their own, separate from the action base used by the fill,
    // filter and decal tables.
    EXPECT_EQ(procedural.base, &EngineSourceBase::Members::instance());
    EXPECT_STREQ(procedural.documentClass, "DataSourceProcedural");
    EXPECT_EQ(procedural.documentFields, 4u);
    const TableRow bitmapSource = rowOf<EngineSourceBitmap>("EngineSourceBitmap");
    EXPECT_EQ(bitmapSource.entries, 1u);
    EXPECT_EQ(bitmapSource.base, &EngineSourceBase::Members::instance());
    EXPECT_STREQ(bitmapSource.documentClass, "DataSourceBitmap");
    EXPECT_EQ(bitmapSource.documentFields, 1u);
    const TableRow decal = rowOf<EngineActionDecal>("EngineActionDecal");
    EXPECT_EQ(decal.entries, 1u);
    EXPECT_EQ(decal.base, &EngineActionBase::Members::instance());
    EXPECT_STREQ(decal.documentClass, "DataActionDecal");
    EXPECT_EQ(decal.documentFields, 1u);
    const TableRow eraser = rowOf<EngineActionEraser>("EngineActionEraser");
    EXPECT_EQ(eraser.entries, 1u);
    // The expected parent is the nearest one. Chaining straight to the action base would leave the
    // brush entries out of the eraser's chain.
    EXPECT_EQ(eraser.base, &EngineActionBrushBase::Members::instance());
    EXPECT_STREQ(eraser.documentClass, "DataActionEraser");
    EXPECT_EQ(eraser.documentFields, 1u);
}

TEST(EngineMemberTables, TheEngineLogChannelsAreTheSixNames)
{
    const QString channels[] = {
        EngineLogChannels::kEngineConfiguration,
        EngineLogChannels::kEngineOutput,
        EngineLogChannels::kEngineReference,
        EngineLogChannels::kEngineProcedural,
        EngineLogChannels::kEngineRenderMaterialArgs,
        EngineLogChannels::kEngineBitmapLoad,
    };
    // Same order as the channels above, one literal per channel. The first name contains a space
    // and the others do not, so the names cannot be derived from one pattern.
    const char* expected[] = { "Engine Configuration", "EngineOutput", "EngineReference", "EngineProcedural",
        "EngineRenderMaterialArgs", "EngineBitmapLoad" };
    for (std::size_t i = 0; i < std::size(channels); ++i)
        EXPECT_EQ(channels[i], QString::fromLatin1(expected[i]));
    // The configuration channel's name is also held in a second constant; the two must stay equal
    // or messages for one channel would carry two names.
    EXPECT_EQ(EngineLogChannels::kEngineConfiguration, QString::fromLatin1(kEngineConfigurationChannel));
}

} // namespace
} // namespace Qvx::PaintEngine
