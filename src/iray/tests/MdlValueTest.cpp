/*
 * Makes MDL values through their own create functions or through a DataFactory, then checks what
 * they hold and when they accept, refuse or undo a change. The fixture sets up a fresh context for
 * each test, and factory() hands out a factory bound to it. Most checks compare toString(), since
 * one text shows the components in storage order, while comparing shared pointers tells a shared
 * type or component from a copied one. Refusals are followed by a second look at the value,
 * because a false answer alone does not show that nothing was written. The colour test also sends
 * its samples to a Python process and compares the answers row by row.
 */
#include "MdlValueFixture.h"
#include "iray/src/MDLArray.h"
#include "iray/src/MDLColor.h"
#include "iray/src/MDLEnum.h"
#include "iray/src/MDLMatrix.h"
#include "iray/src/MDLParameterReference.h"
#include "iray/src/MDLReference.h"
#include "iray/src/MDLString.h"
#include "iray/src/MDLStruct.h"
#include "iray/src/MDLTypeArray.h"
#include "iray/src/MDLTypeColor.h"
#include "iray/src/MDLTypeEnum.h"
#include "iray/src/MDLTypeMatrix.h"
#include "iray/src/MDLTypeReference.h"
#include "iray/src/MDLTypeStruct.h"
#include "iray/src/MDLTypeVector.h"
#include "iray/src/MDLVector.h"

#include <cstring>
#include <typeindex>

namespace Qvx::IRay::testing {
namespace {

using ValueTest = MdlValueTest;

// Vectors and matrices made from their types hold default scalars of their element kind that share one new
// type of their own, not the compound type's element type.
TEST_F(ValueTest, VectorsAndMatricesHoldScalarsSharingANewTypeOfTheirOwn)
{
    struct Case
    {
        Type::SPtr type;
        std::uint64_t count;
        // std::type_info cannot be copied into a row, so its copyable wrapper std::type_index
        // holds the expected class.
        std::type_index scalar;
        std::string text;
    };
    // The matrix rows pass a vector type in one case and a scalar type in the other, yet both must
    // end in a flat run of scalars: 3 by 3 gives 9 and 2 by 3 gives 6.
    const Case cases[] = {
        { MDLTypeVector::createBool3(0), 3, typeid(MDLBoolean), "false;false;false" },
        { MDLTypeVector::createInt3(2), 3, typeid(MDLInteger), "0;0;0" },
        { MDLTypeVector::createFloat3(0), 3, typeid(MDLFloat), "0;0;0" },
        { MDLTypeVector::createDouble3(0), 3, typeid(MDLDouble), "0;0;0" },
        { MDLTypeMatrix::create(MDLTypeVector::createFloat3(0), 3, 3, 0), 9, typeid(MDLFloat), "0;0;0;0;0;0;0;0;0" },
        { MDLTypeMatrix::create(MDLTypeDouble::create(0), 2, 3, 0), 6, typeid(MDLDouble), "0;0;0;0;0;0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->name());
        const Data::SPtr value = factory().createData(c.type);
        ASSERT_NE(value, nullptr);
        // In each row one of the two casts succeeds and the other is null, so the choices below
        // can test `vector` alone.
        const auto vector = as<MDLVector>(value);
        const auto matrix = as<MDLMatrix>(value);
        ASSERT_TRUE(vector || matrix);
        const auto component = [&](std::uint64_t i) { return vector ? vector->component(i) : matrix->component(i); };
        EXPECT_EQ(vector ? vector->componentCount() : matrix->componentCount(), c.count);
        const Type::SPtr element = vector ? vector->vectorType()->elementType() : matrix->matrixType()->elementType();
        for (std::uint64_t i = 0; i < c.count; ++i) {
            ASSERT_NE(component(i), nullptr);
            EXPECT_EQ(std::type_index(typeid(*component(i))), c.scalar);
            // This compares addresses, so the components must share one type object and not merely
            // have equal types.
            EXPECT_EQ(component(i)->type(), component(0)->type());
        }
        EXPECT_NE(component(0)->type(), element);
        // The int3 row hands 2 to its type, and its components must still show modifiers of 0.
        EXPECT_EQ(component(0)->type()->modifiers(), 0);
        // An index equal to the count is one past the end and answers null.
        EXPECT_EQ(component(c.count), nullptr);
        EXPECT_EQ(value->toString(), c.text);
    }

    // Column 2, row 0 of a float3x3 sits at index 6.
    const auto matrix = MDLMatrix::createFloat(3, 3);
    ASSERT_NE(matrix, nullptr);
    std::vector<float> cells(9);
    // Halves are exact in a float, so the checks can use equality: cell 6 holds 6 / 2 = 3, and the
    // index 2 * rowCount + 0 = 6 must find it.
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = float(i) / 2;
    ASSERT_TRUE(matrix->setValues(cells));
    EXPECT_EQ(as<MDLFloat>(matrix->component(2 * matrix->rowCount() + 0))->value(), 3.0f);
    EXPECT_EQ(matrix->toString(), "0;0.5;1;1.5;2;2.5;3;3.5;4");
}

TEST_F(ValueTest, TheCreationShorthandsMakeTheirValuesOrNothing)
{
    const auto point = MDLVector::createFloat3(1, 0.5f, -2);
    EXPECT_EQ(point->vectorType()->name(), "mdl::float3");
    EXPECT_EQ(point->toString(), "1;0.5;-2");
    // Each replaced component carries a float type of its own.
    EXPECT_NE(point->component(0)->type(), point->component(1)->type());

    // Five in one dimension or one in the other is refused with null, whereas 2 by 4 and 4 by 2
    // below succeed. Callers have to check the result before they use it.
    EXPECT_EQ(MDLMatrix::createFloat(4, 5), nullptr);
    EXPECT_EQ(MDLMatrix::createDouble(1, 3), nullptr);
    const auto tall = MDLMatrix::createFloat(2, 4);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->elementCount(), 8u);
    EXPECT_EQ(tall->matrixType()->name(), "mdl::float2x4");
    EXPECT_EQ(MDLMatrix::createDouble(4, 2)->componentCount(), 8u);
    // Vectors are not held to the matrix sizes: 5 components are accepted, and a count of 0 yields
    // an empty vector, not null.
    EXPECT_EQ(MDLVector::createInt(5)->componentCount(), 5u);
    EXPECT_EQ(MDLVector::createDouble(0)->componentCount(), 0u);

    EXPECT_EQ(MDLFloat::create(0.25f)->value(), 0.25f);
    EXPECT_EQ(MDLBoolean::create()->type()->name(), "mdl::bool");
    EXPECT_EQ(MDLLightProfileReference::create()->type()->name(), "mdl::light_profile");
    // The type decides whether a value can be made. A missing enum type, or a float type where an
    // array or struct type is needed, gives null.
    EXPECT_EQ(MDLEnum::create(nullptr), nullptr);
    EXPECT_EQ(MDLArray::create(factory(), MDLTypeFloat::create(0)), nullptr);
    EXPECT_EQ(MDLStruct::create(factory(), MDLTypeFloat::create(0)), nullptr);

    // A parameter reference has two types: its own, named "mdl::paramref", and the one it refers
    // to, which keeps its modifiers of 2.
    const auto reference = MDLParameterReference::create(MDLTypeFloat::create(2), 4);
    EXPECT_EQ(reference->type()->name(), "mdl::paramref");
    EXPECT_EQ(reference->index(), 4u);
    EXPECT_EQ(reference->referencedType()->modifiers(), 2);
}

TEST_F(ValueTest, PackedListsCrossOnlyTheMatchingKind)
{
    const auto flags = MDLVector::createBool(3);
    std::vector<bool> bits;
    ASSERT_TRUE(flags->setValues(std::vector<bool> { true, false, true }));
    ASSERT_TRUE(flags->getValues(bits));
    EXPECT_EQ(bits, (std::vector<bool> { true, false, true }));
    EXPECT_EQ(flags->toString(), "true;false;true");

    const auto ints = MDLVector::createInt(2);
    std::vector<float> floats { 9.0f };
    EXPECT_FALSE(ints->getValues(floats));
    // This list has the right length of 2, so its element kind is the reason for the refusal;
    // floats are not converted to integers.
    EXPECT_FALSE(ints->setValues(std::vector<float> { 1, 2 }));
    // A list of another length touches nothing.
    EXPECT_FALSE(ints->setValues(std::vector<std::int32_t> { 1, 2, 3 }));
    EXPECT_FALSE(ints->setValues(std::vector<std::int32_t> { 1 }));
    // Neither the longer nor the shorter list may leave a partial write behind, so both components
    // still print 0.
    EXPECT_EQ(ints->toString(), "0;0");
    ASSERT_TRUE(ints->setValues(std::vector<std::int32_t> { -1, 7 }));
    std::vector<std::int32_t> read;
    ASSERT_TRUE(ints->getValues(read));
    EXPECT_EQ(read, (std::vector<std::int32_t> { -1, 7 }));

    // Without components the list stays as it was.
    std::vector<double> doubles { 1.5 };
    EXPECT_FALSE(MDLVector::createDouble(0)->getValues(doubles));
    EXPECT_EQ(doubles, std::vector<double> { 1.5 });
    // An empty list does match a count of 0, but the answer is still false: a vector without
    // components has nothing to set.
    EXPECT_FALSE(MDLVector::createDouble(0)->setValues(std::vector<double> {}));

    // A component replaced by another kind stops the read there; the entries before it stay written.
    const auto mixed = MDLVector::createDouble(3);
    ASSERT_TRUE(mixed->setValues(std::vector<double> { 0.5, 1.5, 2.5 }));
    mixed->setComponent(1, MDLFloat::create(4));
    // Clearing the list first shows that the size of 3 checked below comes from this failed read.
    // The list is sized before the components are read, so after a false answer its size says
    // nothing about how many entries are valid; here entry 0 is, and the read stops at component
    // 1.
    doubles.clear();
    EXPECT_FALSE(mixed->getValues(doubles));
    ASSERT_EQ(doubles.size(), 3u);
    EXPECT_EQ(doubles[0], 0.5);

    const auto cells = MDLMatrix::createDouble(2, 2);
    ASSERT_TRUE(cells->setValues(std::vector<double> { 1, 2, 3, 4 }));
    // `doubles` comes in with 3 entries and must leave with exactly 4, so the read replaces the
    // list and does not append to it.
    ASSERT_TRUE(cells->getValues(doubles));
    EXPECT_EQ(doubles, (std::vector<double> { 1, 2, 3, 4 }));
    std::vector<float> none;
    EXPECT_FALSE(cells->getValues(none));
}

TEST_F(ValueTest, ArraysResizeOnlyWhenDeferredAndCloneDeeply)
{
    const auto deferred = MDLArray::create(factory(), MDLTypeArray::createDeferred(MDLTypeVector::createFloat2(0), 0));
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(deferred->componentCount(), 0u);
    EXPECT_EQ(deferred->toString(), "");
    // Growing from 0 fills the array with default elements of the element type, here two float2
    // vectors that print as "[0;0][0;0]".
    ASSERT_TRUE(deferred->resize(2));
    ASSERT_EQ(deferred->componentCount(), 2u);
    EXPECT_NE(as<MDLVector>(deferred->component(1)), nullptr);
    EXPECT_EQ(deferred->toString(), "[0;0][0;0]");
    EXPECT_TRUE(deferred->resize(0));
    EXPECT_EQ(deferred->componentCount(), 0u);

    const auto fixed = as<MDLArray>(
        factory().createData(MDLTypeArray::createImmediate(MDLTypeInteger::create(0), 3, Type::uniformModifier)));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->componentCount(), 3u);
    // An immediate array has its count fixed by its type. Asking for the present count of 3
    // succeeds without a change, and other counts are refused, including 0.
    EXPECT_FALSE(fixed->resize(2));
    EXPECT_FALSE(fixed->resize(0));
    EXPECT_TRUE(fixed->resize(3));
    EXPECT_EQ(fixed->componentCount(), 3u);
    EXPECT_EQ(as<MDLArray>(factory().createData(MDLTypeArray::createImmediate(MDLTypeInteger::create(0), 0, 0)))
                  ->componentCount(),
        0u);

    const auto ints = MDLArray::create(factory(), MDLTypeArray::createDeferred(MDLTypeInteger::create(0), 0));
    // Parsing resizes a deferred array to the number of groups, so this one goes from 0 to 5
    // elements.
    ASSERT_TRUE(ints->fromString("[1][2][3][4][5]"));
    const auto copy = as<MDLArray>(ints->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), ints->type());
    EXPECT_EQ(copy->context(), &context_);
    EXPECT_EQ(copy->toString(), "[1][2][3][4][5]");
    // The type and context are shared with the copy but the elements are not, so writing 50 into
    // the copy's last element must leave the original at 5.
    as<MDLInteger>(copy->component(4))->setValue(50);
    EXPECT_EQ(ints->toString(), "[1][2][3][4][5]");
    EXPECT_NE(copy->component(0), ints->component(0));

    // Reset keeps the count of a deferred array.
    ints->reset();
    EXPECT_EQ(ints->toString(), "[0][0][0][0][0]");
}

TEST_F(ValueTest, ResetAndCloneOfEachKindFollowTheirType)
{
    // Two names share the number 5, so the way back from number to name is ambiguous. The value
    // stores just the number and name() answers the first match: after setName("again") it reports
    // "five".
    const auto modes = std::make_shared<MDLTypeEnum>(
        "mdl::modes", std::vector<MDLTypeEnum::Value> { { "two", 2 }, { "five", 5 }, { "again", 5 } }, 0, 0);
    const auto mode = MDLEnum::create(modes);
    // A new enum value starts at the first listed entry, which is 2 here and not 0; reset()
    // returns to it.
    EXPECT_EQ(mode->value(), 2);
    std::string name = "kept";
    EXPECT_FALSE(mode->setValue(3));
    EXPECT_EQ(mode->value(), 2);
    EXPECT_TRUE(mode->setName("again"));
    EXPECT_EQ(mode->value(), 5);
    EXPECT_TRUE(mode->name(name));
    EXPECT_EQ(name, "five");
    // Names are matched with their case, so "Five" is unknown.
    EXPECT_FALSE(mode->setName("Five"));
    EXPECT_EQ(as<MDLEnum>(mode->clone())->value(), 5);
    EXPECT_EQ(mode->clone()->type(), modes);
    mode->reset();
    EXPECT_EQ(mode->value(), 2);

    // An enum type without entries still gives a value. It holds 0, for which there is no name, so
    // name() answers false and leaves the caller's string as it was.
    const auto bare
        = MDLEnum::create(std::make_shared<MDLTypeEnum>("mdl::bare", std::vector<MDLTypeEnum::Value> {}, 0, 0));
    EXPECT_EQ(bare->value(), 0);
    EXPECT_FALSE(bare->name(name));
    EXPECT_EQ(name, "five");

    const auto color = std::make_shared<MDLColor>(MDLTypeColor::create(0), std::vector<float> { 1, 2, 3, 4 });
    const auto colorCopy = as<MDLColor>(color->clone());
    EXPECT_EQ(colorCopy->channels(), color->channels());
    EXPECT_EQ(colorCopy->type(), color->type());
    // Reset also sets the number of channels: four go in and three zeros remain. The copy was
    // compared beforehand because the two differ from here on.
    color->reset();
    EXPECT_EQ(color->channels(), (std::vector<float> { 0, 0, 0 }));

    const auto reference = MDLParameterReference::create(MDLTypeFloat::create(0), 3);
    const auto referenceCopy = as<MDLParameterReference>(reference->clone());
    EXPECT_EQ(referenceCopy->index(), 3u);
    // The clone carries the index over but not the referenced type, so that is null in a copy.
    // Reset on the original, by contrast, sets the index to 0 and leaves a referenced type in
    // place.
    EXPECT_EQ(referenceCopy->referencedType(), nullptr);
    reference->reset();
    EXPECT_EQ(reference->index(), 0u);
    EXPECT_NE(reference->referencedType(), nullptr);

    // References clone into their own kind with their name.
    const auto texture = MDLTextureReference::create(MDLTypeTextureReference::create(0, 0));
    texture->setName("image_7");
    const Data::SPtr textureCopy = texture->clone();
    EXPECT_NE(as<MDLTextureReference>(textureCopy), nullptr);
    EXPECT_EQ(textureCopy->toString(), "image_7");
    // The source is a temporary that is gone after this line, so the clone has to stand on its
    // own. It must be an MDLBSDF and also be reachable as an MDLDF.
    const Data::SPtr bsdf = MDLBSDF::create(MDLTypeBSDF::create(0))->clone();
    EXPECT_NE(as<MDLBSDF>(bsdf), nullptr);
    EXPECT_NE(as<MDLDF>(bsdf), nullptr);
    texture->reset();
    EXPECT_EQ(texture->name(), "");

    // A struct made from its type holds one default per field and clones every one of them.
    const auto structType = std::make_shared<MDLTypeStruct>(&context_, "mdl::s",
        std::vector<MDLTypeStruct::Field> {
            { MDLTypeString::create(0), "label" }, { MDLTypeVector::createInt2(0), "cell" } },
        0, 0);
    const auto record = as<MDLStruct>(factory().createData(structType));
    ASSERT_NE(record, nullptr);
    // Looking up a field by name gives the same object as its position, not a copy; an unknown
    // name gives null.
    EXPECT_EQ(record->field("cell"), record->component(1));
    EXPECT_EQ(record->field("none"), nullptr);
    ASSERT_TRUE(record->fromString("[a b][3;4]"));
    const auto recordCopy = as<MDLStruct>(record->clone());
    EXPECT_EQ(recordCopy->toString(), "[a b][3;4]");
    EXPECT_NE(recordCopy->component(1), record->component(1));
    record->reset();
    EXPECT_EQ(record->toString(), "[][0;0]");
    EXPECT_EQ(recordCopy->toString(), "[a b][3;4]");
}

// The colour transfers against an independent single-precision reference in Python.
TEST_F(ValueTest, ColourTransfersMatchAReferenceInSinglePrecision)
{
    // The last two channels hold the same 0.25. The third is converted to about 0.537 and the
    // fourth must come back unchanged, which shows that the transfer covers the first three
    // channels.
    const auto color
        = std::make_shared<MDLColor>(MDLTypeColor::create(0), std::vector<float> { 0, 0.5f, 0.25f, 0.25f });
    const std::vector<float> srgb = color->toSRGB();
    ASSERT_EQ(srgb.size(), 4u);
    EXPECT_EQ(srgb[0], 0.0f);
    EXPECT_NEAR(srgb[1], 0.7353569f, 1e-6f);
    EXPECT_NEAR(srgb[2], 0.5370987f, 1e-6f);
    EXPECT_EQ(srgb[3], 0.25f);
    // toSRGB() returns a new list, so the colour itself still holds 0.5.
    EXPECT_EQ(color->channels()[1], 0.5f);

    // The sRGB curve changes from a straight line to a power near 0.0031308 in one direction and
    // near 0.04045 in the other, so each point has a neighbour just above it. With the 63 steps of
    // 1/64 this makes 72 samples.
    std::vector<float> samples { 0, 1e-5f, 0.0031308f, 0.0031309f, 0.04045f, 0.04046f, 0.99f, 1, 2.5f };
    for (int i = 1; i < 64; ++i)
        samples.push_back(float(i) / 64);
    const char kinds[] = { 's', 'l' };
    QByteArray requests;
    for (const char kind : kinds)
        for (const float sample : samples) {
            // Samples travel as the hexadecimal bits of the float, so no decimal rounding gets
            // between the two sides; 1.0 is sent as 3f800000.
            std::uint32_t bits;
            std::memcpy(&bits, &sample, sizeof bits);
            requests += kind + QByteArray(" ") + QByteArray::number(bits, 16) + "\n";
        }
    QList<QByteArray> answers;
    // A failed ASSERT inside the helper returns from the helper alone. Without this wrapper the
    // test would go on and index a list that may be empty.
    ASSERT_NO_FATAL_FAILURE(askNumberOracle(requests, answers));

    // Answers are matched by position, so these loops must run in the same order as those that
    // built the requests: rows 0 to 71 are 's' and 72 to 143 are 'l'.
    int row = 0;
    for (const char kind : kinds)
        for (const float sample : samples) {
            const MDLColor single(color->type(), { sample });
            const float got = (kind == 's' ? single.toSRGB() : single.toLinear()).at(0);
            bool ok = false;
            const std::uint32_t bits = answers[row++].toUInt(&ok, 16);
            ASSERT_TRUE(ok);
            float expected;
            std::memcpy(&expected, &bits, sizeof expected);
            // powf and numpy's power may round the last bit apart.
            EXPECT_NEAR(got, expected, std::abs(expected) * 2.5e-7f) << kind << " of " << sample;
        }
}

} // namespace
} // namespace Qvx::IRay::testing
