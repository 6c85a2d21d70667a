/*
 * Checks the type objects by themselves: their names, their copies with other modifiers, their
 * components and the default values made from them. Types are built directly through their create
 * functions or constructors, mostly as rows of tables that one loop runs through, and values come
 * from the fixture's factory. Copies and values are compared by address wherever sharing a type
 * object is part of the contract. The log is used to tell silent empty results from reported
 * failures.
 */
#include "MdlValueFixture.h"
#include "iray/src/MDLArray.h"
#include "iray/src/MDLBoolean.h"
#include "iray/src/MDLCall.h"
#include "iray/src/MDLColor.h"
#include "iray/src/MDLDouble.h"
#include "iray/src/MDLEnum.h"
#include "iray/src/MDLFloat.h"
#include "iray/src/MDLInteger.h"
#include "iray/src/MDLMatrix.h"
#include "iray/src/MDLParameterReference.h"
#include "iray/src/MDLReference.h"
#include "iray/src/MDLString.h"
#include "iray/src/MDLStruct.h"
#include "iray/src/MDLTypeArray.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeColor.h"
#include "iray/src/MDLTypeEnum.h"
#include "iray/src/MDLTypeMatrix.h"
#include "iray/src/MDLTypeParameterReference.h"
#include "iray/src/MDLTypeReference.h"
#include "iray/src/MDLTypeStruct.h"
#include "iray/src/MDLTypeVector.h"
#include "iray/src/MDLVector.h"

#include <functional>
#include <stdexcept>
#include <typeindex>

namespace Qvx::IRay::testing {
namespace {

using TypeTest = MdlValueTest;

// Two names share the value 2, so that a look-up from value to name has to choose between them.
std::shared_ptr<MDLTypeEnum> modeEnum(int modifiers)
{
    return std::make_shared<MDLTypeEnum>("mdl::base::mono_mode",
        std::vector<MDLTypeEnum::Value> { { "mono_alpha", 2 }, { "mono_average", 3 }, { "mono_twin", 2 } }, 0,
        modifiers);
}

// The fields cover three situations: a plain type, a type with modifiers of its own (2), and no
// type at all. The predefined kind 1 is there so that a copy can be checked for keeping it.
std::shared_ptr<MDLTypeStruct> returnStruct(Context* context, int modifiers)
{
    return std::make_shared<MDLTypeStruct>(context, "mdl::base::texture_return",
        std::vector<MDLTypeStruct::Field> {
            { MDLTypeColor::create(0), "tint" }, { MDLTypeFloat::create(2), "mono" }, { nullptr, "lost" } },
        1, modifiers);
}

// Every kind made with uniform modifiers: its name, the kind of its default value, and whether that value
// keeps the asking type object (the atomic and light-profile kinds carry a new type without modifiers).
TEST_F(TypeTest, EveryKindIsNamedCopiedWithOtherModifiersAndMakesItsDefaultValue)
{
    struct Case
    {
        Type::SPtr type;
        std::string name;
        // A type_index can be stored in a table and compared, which a std::type_info object, not
        // being copyable, does not allow.
        std::type_index value;
        bool sharesType;
    };
    const int uniform = Type::uniformModifier;
    // The names follow from the arguments: an int vector of size 7 is "mdl::int7" although no such
    // built-in type exists, and 3 columns by 4 rows is "mdl::float3x4". A matrix may be given its
    // element as a vector or as a scalar type. Texture shapes 0 to 3 have their own names, and 7
    // falls back to "mdl::texture".
    const Case cases[] = {
        { MDLTypeBoolean::create(uniform), "mdl::bool", typeid(MDLBoolean), false },
        { MDLTypeInteger::create(uniform), "mdl::int", typeid(MDLInteger), false },
        { MDLTypeFloat::create(uniform), "mdl::float", typeid(MDLFloat), false },
        { MDLTypeDouble::create(uniform), "mdl::double", typeid(MDLDouble), false },
        { MDLTypeString::create(uniform), "mdl::string", typeid(MDLString), false },
        { modeEnum(uniform), "mdl::base::mono_mode", typeid(MDLEnum), true },
        { returnStruct(&context_, uniform), "mdl::base::texture_return", typeid(MDLStruct), true },
        { MDLTypeVector::createFloat3(uniform), "mdl::float3", typeid(MDLVector), true },
        { MDLTypeVector::create(MDLTypeInteger::create(0), 7, uniform), "mdl::int7", typeid(MDLVector), true },
        { MDLTypeMatrix::create(MDLTypeVector::createFloat4(0), 3, 4, uniform), "mdl::float3x4", typeid(MDLMatrix),
            true },
        { MDLTypeMatrix::create(MDLTypeDouble::create(0), 2, 2, uniform), "mdl::double2x2", typeid(MDLMatrix), true },
        { MDLTypeArray::createImmediate(MDLTypeFloat::create(0), 3, uniform), "mdl::float[3]", typeid(MDLArray), true },
        { MDLTypeArray::createDeferred(MDLTypeInteger::create(0), uniform), "mdl::int[]", typeid(MDLArray), true },
        { std::make_shared<MDLTypeArray>(MDLTypeInteger::create(0), "N", uniform), "mdl::int[N]", typeid(MDLArray),
            true },
        { MDLTypeColor::create(uniform), "mdl::color", typeid(MDLColor), false },
        { MDLTypeParameterReference::create(uniform), "mdl::paramref", typeid(MDLParameterReference), true },
        { MDLTypeCall::create(uniform), "mdl::call", typeid(MDLCall), true },
        { MDLTypeTextureReference::create(0, uniform), "mdl::texture_2d", typeid(MDLTextureReference), true },
        { MDLTypeTextureReference::create(1, uniform), "mdl::texture_3d", typeid(MDLTextureReference), true },
        { MDLTypeTextureReference::create(2, uniform), "mdl::texture_cube", typeid(MDLTextureReference), true },
        { MDLTypeTextureReference::create(3, uniform), "mdl::texture_ptex", typeid(MDLTextureReference), true },
        { MDLTypeTextureReference::create(7, uniform), "mdl::texture", typeid(MDLTextureReference), true },
        { MDLTypeLightProfileReference::create(uniform), "mdl::light_profile", typeid(MDLLightProfileReference),
            false },
        { MDLTypeBSDFMeasurementReference::create(uniform), "mdl::bsdf_measurement",
            typeid(MDLBSDFMeasurementReference), true },
        { MDLTypeBSDF::create(uniform), "mdl::bsdf", typeid(MDLBSDF), true },
        { MDLTypeEDF::create(uniform), "mdl::edf", typeid(MDLEDF), true },
        { MDLTypeVDF::create(uniform), "mdl::vdf", typeid(MDLVDF), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type->name(), c.name);
        EXPECT_EQ(c.type->modifiers(), uniform);

        // Exactly the new modifiers, never combined; same kind and name; a new object.
        const Type::SPtr varying = c.type->withModifiers(&context_, Type::varyingModifier);
        // Fatal, because the pointer is dereferenced for the checks that follow.
        ASSERT_NE(varying, nullptr);
        EXPECT_NE(varying, c.type);
        EXPECT_EQ(varying->name(), c.name);
        EXPECT_EQ(varying->modifiers(), Type::varyingModifier);
        // typeid on the dereferenced pointers gives the dynamic class, so a copy that came back as
        // a base class would be noticed.
        EXPECT_EQ(std::type_index(typeid(*varying)), std::type_index(typeid(*c.type)));

        const Data::SPtr value = factory().createData(c.type);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::type_index(typeid(*value)), c.value);
        if (c.sharesType) {
            EXPECT_EQ(value->type(), c.type);
        } else {
            // For these kinds the uniform modifier does not reach the value: its type has the same
            // name, but modifiers 0.
            EXPECT_NE(value->type(), c.type);
            EXPECT_EQ(value->type()->name(), c.name);
            EXPECT_EQ(value->type()->modifiers(), 0);
        }
    }
    // Checked once after the loop, so it covers the copies and the values of all rows.
    EXPECT_TRUE(log_->entries().empty());
}

// The copies are new objects, but the component types inside them are shared, so a component type
// must not be changed through one of its owners.
TEST_F(TypeTest, CompoundCopiesShareTheirComponentTypesAndCountTheirComponents)
{
    const auto vector = MDLTypeVector::createFloat3(0);
    const auto matrix = MDLTypeMatrix::create(MDLTypeVector::createFloat4(0), 3, 4, 0);
    const auto array = MDLTypeArray::createImmediate(vector, 5, 0);
    const auto deferred = MDLTypeArray::createDeferred(vector, 0);
    const auto color = MDLTypeColor::create(0);
    const auto structType = returnStruct(&context_, 0);

    struct Case
    {
        std::shared_ptr<MDLTypeCompound> type;
        std::uint64_t count;
        std::string componentName; // of components 0 and 1
    };
    // A matrix counts its columns, so 3x4 gives 3 and not 12, while its component type is still
    // the scalar. A deferred array has no components but does know their type.
    const Case cases[] = {
        { vector, 3, "mdl::float" },
        { matrix, 3, "mdl::float" },
        { array, 5, "mdl::float3" },
        { deferred, 0, "mdl::float3" },
        { color, 3, "mdl::float" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->name());
        EXPECT_EQ(c.type->componentCount(), c.count);
        EXPECT_EQ(c.type->componentType(0)->name(), c.componentName);
        // Index 1 lies beyond the 0 components of the deferred array and still gives the element
        // type: these kinds have one type for all indexes.
        EXPECT_EQ(c.type->componentType(0), c.type->componentType(1));
        const auto copy = std::dynamic_pointer_cast<MDLTypeCompound>(c.type->withModifiers(&context_, 2));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->componentCount(), c.count);
        // The colour is left out because its copy need not share the component type object.
        if (c.type != color) {
            EXPECT_EQ(copy->componentType(0), c.type->componentType(0));
        }
    }
    EXPECT_EQ(matrix->rows(), 4u);
    EXPECT_EQ(matrix->columns(), 3u);
    EXPECT_TRUE(deferred->isDeferred());
    // -1 marks a deferred array in size(), whereas componentCount() gives 0 for it. Code that
    // loops has to use the count.
    EXPECT_EQ(deferred->size(), -1);
    EXPECT_FALSE(array->isDeferred());

    // A struct copy keeps the context, the predefined kind and the very field type objects.
    const auto structCopy = std::dynamic_pointer_cast<MDLTypeStruct>(structType->withModifiers(&context_, 4));
    ASSERT_NE(structCopy, nullptr);
    EXPECT_EQ(structCopy->context(), &context_);
    EXPECT_EQ(structCopy->predefinedKind(), 1);
    EXPECT_EQ(structCopy->componentCount(), 3u);
    // The third field has no type, so the last round compares two null pointers: the copy keeps
    // the gap too.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(structCopy->componentType(i), structType->componentType(i));
    // An index past the end gives null here, while field() throws for it.
    EXPECT_EQ(structType->componentType(3), nullptr);
    // The field type's own modifiers stay whatever the struct's are.
    EXPECT_EQ(structCopy->field(1).type->modifiers(), 2);
}

// The outputs are filled beforehand, which shows that a failed look-up leaves them as they were.
TEST_F(TypeTest, EnumAndStructLookUpsAnswerTheFirstMatch)
{
    const auto modes = modeEnum(0);
    std::string name = "kept";
    std::int32_t value = -7;
    EXPECT_TRUE(modes->hasValue(3));
    EXPECT_FALSE(modes->hasValue(0));
    // The value 2 belongs to "mono_alpha" and "mono_twin"; the one listed first is returned.
    EXPECT_TRUE(modes->nameOf(2, name));
    EXPECT_EQ(name, "mono_alpha");
    EXPECT_FALSE(modes->nameOf(9, name));
    EXPECT_EQ(name, "mono_alpha");
    EXPECT_TRUE(modes->valueOf("mono_average", value));
    EXPECT_EQ(value, 3);
    // Names are compared with their case, so "Mono_Average" is not found and the value stays 3.
    EXPECT_FALSE(modes->valueOf("Mono_Average", value));
    EXPECT_EQ(value, 3);

    const MDLTypeEnum empty("mdl::empty", {}, 0, 0);
    EXPECT_FALSE(empty.nameOf(0, name));
    EXPECT_EQ(name, "mono_alpha");

    const auto twice = std::make_shared<MDLTypeStruct>(&context_, "mdl::twice",
        std::vector<MDLTypeStruct::Field> {
            { MDLTypeInteger::create(0), "a" }, { MDLTypeFloat::create(0), "b" }, { MDLTypeBoolean::create(0), "b" } },
        0, 0);
    // Fields 1 and 2 are both called "b". The search by name stops at 1, and the second one can be
    // reached by index alone.
    EXPECT_EQ(twice->fieldIndex("b"), 1);
    EXPECT_EQ(twice->fieldIndex("B"), -1);
    EXPECT_EQ(twice->fieldIndex("c"), -1);
    EXPECT_EQ(twice->field(2).type->name(), "mdl::bool");
    EXPECT_THROW(twice->field(3), std::out_of_range);
}

// Separates two sorts of missing value: no type given, which is silent, and a type that fails to
// make its value, which is logged.
TEST_F(TypeTest, AValueThatCannotBeMadeIsReportedAndAnEmptyTypeIsNot)
{
    // A struct field without a type gets an empty component, silently.
    const auto value = std::dynamic_pointer_cast<MDLStruct>(factory().createData(returnStruct(&context_, 0)));
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(value->componentCount(), 3u);
    EXPECT_EQ(value->component(2), nullptr);
    // Without a type there is nothing to report, so the result is null and the log stays empty.
    EXPECT_EQ(factory().createData(nullptr), nullptr);
    EXPECT_TRUE(log_->entries().empty());

    // A type whose value refuses the type object it is asked with.
    struct Refusing : MDLTypeAtomic
    {
        Refusing()
            : MDLTypeAtomic("mdl::refusing", 0)
        {
        }
        SPtr withModifiers(Context*, int) const override { return nullptr; }
        // Passes itself to a struct value, which does not accept a type that is not a struct type.
        // This gives a failure inside createValue() without any broken input.
        std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override
        {
            return MDLStruct::create(DataFactory(context), self);
        }
    };
    EXPECT_EQ(factory().createData(std::make_shared<Refusing>()), nullptr);
    // The factory turns the failure into a null result and exactly one message with the type's
    // name.
    const std::vector<RecordingDelegate::Entry> expected { { "Fail to create data from type 'mdl::refusing'", "(null)",
        1 } };
    EXPECT_EQ(log_->entries(), expected);
}

} // namespace
} // namespace Qvx::IRay::testing
