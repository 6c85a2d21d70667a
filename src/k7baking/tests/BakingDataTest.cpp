/*
 * Checks the baking classes as the data framework sees them: descriptors, registration, default
 * values, typed access through handles and deep copies. Objects come from a DataContext where
 * handles matter and from plain unique_ptrs where ownership does.
 */
#include "k7baking/src/BakingData.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Qvx {
namespace {

// Registration lasts for the whole process, so it is done once for the suite, while each test gets
// a fresh context.
class BakingData : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerBakingClasses(); }
    DataContext context;
};

TEST_F(BakingData, TablesNameTheirClassesAndCountTheirFields)
{
    const struct
    {
        const PaintData::ClassDescriptor* descriptor;
        const char* name;
        unsigned fields;
    } table[] = {
        { BakingCommonParameters::staticDescriptor(), "BakingCommonParameters", 2 },
        { BakingDefinition::staticDescriptor(), "BakingDefinition", 4 },
        { BakingMaterial::staticDescriptor(), "BakingMaterial", 2 },
        { BakingMaterials::staticDescriptor(), "BakingMaterials", 3 },
    };
    for (const auto& row : table) {
        EXPECT_EQ(std::string(row.descriptor->name), row.name);
        EXPECT_EQ(row.descriptor->fieldCount, row.fields) << row.name;
        // Descriptors are compared by address: each class must point at the one static descriptor
        // of the base.
        EXPECT_EQ(row.descriptor->base, PaintData::DataObjectBase::staticDescriptor()) << row.name;
    }
    // Indexes follow the order of the field list: bakerId 0, parameters 1, usage 2, enabled 3. A
    // field inserted before usage would shift it.
    EXPECT_EQ(BakingDefinition::staticDescriptor()->fields[2].type, PaintData::DataType_Enum);
}

TEST_F(BakingData, RegisteringTwiceKeepsTheFirstTypes)
{
    const DataClassType* first = DataTypeRegistry::instance().findClass("BakingDefinition");
    ASSERT_NE(first, nullptr);
    registerBakingClasses();
    // The same address, not just an equal entry, so a type pointer obtained before the second call
    // stays the current one.
    EXPECT_EQ(DataTypeRegistry::instance().findClass("BakingDefinition"), first);
}

TEST_F(BakingData, ANewDefinitionIsDisabledWithUsageZero)
{
    const BakingDefinition* definition = bakingDefinition(context.create<BakingDefinition>());
    EXPECT_FALSE(definition->enabled);
    EXPECT_EQ(definition->usage.value, 0);
    EXPECT_TRUE(definition->bakerId.empty());
    EXPECT_EQ(definition->parameters.size(), 0u);
    const BakingMaterials* root = bakingMaterials(context.create<BakingMaterials>());
    // The child pointers start out null, so code that fills a new root has to create these objects
    // first.
    EXPECT_FALSE(root->parameters);
    EXPECT_FALSE(root->materialTemplate);
}

TEST_F(BakingData, TypedAccessAndClassTestsRejectOtherObjects)
{
    const Object material = context.create<BakingMaterial>();
    const Object definition = context.create<BakingDefinition>();
    const Object common = context.create<BakingCommonParameters>();
    // Written with try and catch because EXPECT_THROW would check the type of the exception but
    // not its text. ADD_FAILURE() is reached when nothing was thrown.
    try {
        bakingDefinition(material);
        ADD_FAILURE() << "no exception";
    } catch (const DataException& error) {
        EXPECT_STREQ(error.what(), "Bad typed access : invalid type");
    }
    try {
        bakingMaterials(Object());
        ADD_FAILURE() << "no exception";
    } catch (const DataException& error) {
        EXPECT_STREQ(error.what(), "Null object access is invalid.");
    }
    // Typed access gives the handle's own object, not a copy.
    EXPECT_EQ(bakingMaterial(material), material.instance());
    EXPECT_TRUE(isBakingDefinition(definition));
    // Unlike the typed access above, the class test answers false for a null handle instead of
    // throwing.
    EXPECT_FALSE(isBakingDefinition(Object()));
    EXPECT_FALSE(isBakingDefinition(material));
    EXPECT_TRUE(isBakingCommonParameters(common));
    EXPECT_FALSE(isBakingCommonParameters(definition));
}

TEST_F(BakingData, ACloneSharesNothingWithItsSource)
{
    auto root = std::make_unique<BakingMaterials>();
    root->materialTemplate.reset(std::make_unique<BakingMaterial>());
    root->materialTemplate->materialUID = 7;
    root->materials.push_back(std::make_unique<BakingMaterial>());
    root->materials[0]->definitions.push_back(std::make_unique<BakingDefinition>());
    root->materials[0]->definitions[0]->bakerId = "GLMapBakerManager.Position";
    // The caller owns the result of clone(), hence the unique_ptr. The downcast holds because a
    // clone has the class of its source.
    std::unique_ptr<BakingMaterials> copy(static_cast<BakingMaterials*>(root->clone()));
    ASSERT_TRUE(copy->materialTemplate);
    EXPECT_NE(copy->materialTemplate.get(), root->materialTemplate.get());
    EXPECT_EQ(copy->materialTemplate->materialUID, 7u);
    ASSERT_EQ(copy->materials.size(), 1u);
    // Changes the copy two arrays deep and then reads the source: a child shared at either level
    // would show the new baker there too.
    copy->materials[0]->definitions[0]->bakerId = "GLMapBakerManager.Curvature";
    EXPECT_EQ(root->materials[0]->definitions[0]->bakerId, "GLMapBakerManager.Position");
}

} // namespace
} // namespace Qvx
