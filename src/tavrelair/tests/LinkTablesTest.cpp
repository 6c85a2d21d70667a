/*
 * Checks the tables that connect the uids of a graph's inputs and outputs with the uids they get
 * in a link. LinkTables makes one record per input and output of a graph instance, in description
 * order, and views sorted by uid on top. A LinkContext gives translate, lookup and assign access
 * to those records.
 */
#include "tavrelair/src/LinkTables.h"

#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/PackageDesc.h"

#include <gtest/gtest.h>

using namespace TavrelAir;
using namespace TavrelAir::Details;

namespace {

// The uids are out of order and 30 occurs twice, so that sorting and duplicates both show.
const char* const graphXml = R"(<tvsdescription asmuid="1"><graphs><graph>
  <outputs>
    <output uid="30" format="12" mipmaps="2"/>
    <output uid="10"/>
    <output uid="30" type="0"/>
  </outputs>
  <inputs>
    <input type="0" identifier="b" uid="7"/>
    <input type="0" identifier="a" uid="3"/>
  </inputs>
</graph></graphs></tvsdescription>)";

TEST(LinkTablesTest, RecordsStartUntranslatedAndTheViewsAreSortedByUid)
{
    PackageDesc package(nullptr, 0, graphXml, FormatOptions { 0x1, 0 });
    auto instance = GraphInstance::create(&package.graphs[0]);
    LinkTables tables(*instance);
    ASSERT_EQ(tables.inputs.size(), 2u);
    ASSERT_EQ(tables.outputs.size(), 3u);
    EXPECT_EQ(tables.inputs[0].uid, 7u);
    EXPECT_EQ(tables.inputs[0].translatedUid, 7u);
    EXPECT_EQ(tables.inputs[0].engineIndex, -1);
    EXPECT_EQ(tables.inputView[0]->uid, 3u);
    EXPECT_EQ(tables.outputView[0]->uid, 10u);
    // Equal uids keep their description order in the view, which is why the first record with uid
    // 30 is the one found by a search.
    EXPECT_EQ(tables.outputView[1], &tables.outputs[0]);
    EXPECT_EQ(tables.outputView[2], &tables.outputs[2]);
    // The description's format went through the policy (12 is not allowed: 0), and the record knows it.
    EXPECT_EQ(tables.outputs[0].defaultFormat, 0u);
    EXPECT_EQ(tables.outputs[0].defaultMipmaps, 2u);
    EXPECT_TRUE(tables.outputs[0].descriptionOverridden);
    EXPECT_FALSE(tables.linked);
}

TEST(LinkTablesTest, TranslationLookupAndAssignmentByUid)
{
    PackageDesc package(nullptr, 0, graphXml, FormatOptions());
    auto instance = GraphInstance::create(&package.graphs[0]);
    LinkTables tables(*instance);
    // The linker may be null here, as these calls work on the tables alone.
    LinkContext context(nullptr, tables, 0x80000001);

    EXPECT_EQ(translate(context, LinkInput, 3), &tables.inputs[1].translatedUid);
    EXPECT_EQ(translate(context, LinkOutput, 3), nullptr);
    // Two equal uids: the first record answers.
    EXPECT_EQ(translate(context, LinkOutput, 30), &tables.outputs[0].translatedUid);

    std::uint32_t value = 0;
    EXPECT_FALSE(lookup(context, LinkInput, 99, value));
    // A miss still writes the result: the uid asked for, unchanged.
    EXPECT_EQ(value, 99u);
    assign(context, true, 7, 1007);
    assign(context, false, 30, 1030);
    // An unknown uid is ignored.
    assign(context, false, 99, 5);
    EXPECT_TRUE(lookup(context, LinkInput, 7, value));
    EXPECT_EQ(value, 1007u);
    EXPECT_EQ(tables.outputs[0].translatedUid, 1030u);
    // Only the first of the two records with uid 30 was assigned; this one keeps its own uid.
    EXPECT_EQ(tables.outputs[2].translatedUid, 30u);

    tables.outputs[1].engineIndex = 4;
    tables.outputs[1].used = true;
    tables.markLinked();
    EXPECT_TRUE(tables.linked);
    // Takes 1007 back to 7 and the engine index back to -1. The used mark is checked only after
    // markUnlinked.
    tables.resetLinks();
    EXPECT_EQ(tables.inputs[0].translatedUid, 7u);
    EXPECT_EQ(tables.outputs[1].engineIndex, -1);
    tables.markUnlinked();
    EXPECT_FALSE(tables.linked);
    EXPECT_FALSE(tables.outputs[1].used);
}

} // namespace
