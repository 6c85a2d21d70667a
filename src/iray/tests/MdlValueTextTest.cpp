/*
 * Checks the text form of MDL values in both directions: what toString() prints for a kind, and
 * what fromString() accepts, refuses or leaves partly written. Scalars print bare, vectors,
 * matrices and colours join their numbers with semicolons, and arrays and structs wrap each
 * element in square brackets, so nested compounds give nested groups. The tests go from the
 * bracket helpers through single kinds to nested compounds, and end with a large sweep of numbers
 * compared with a Python printer. Values under parse tests start from something other than the
 * expected result where it matters, so that a refusal can be told from a reset.
 */
#include "iray/src/MdlValueText.h"

#include "MdlValueFixture.h"
#include "iray/src/MDLArray.h"
#include "iray/src/MDLCall.h"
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
#include "iray/src/MDLTypeParameterReference.h"
#include "iray/src/MDLTypeReference.h"
#include "iray/src/MDLTypeStruct.h"
#include "iray/src/MDLTypeVector.h"
#include "iray/src/MDLVector.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace Qvx::IRay::testing {
namespace {

using ValueTextTest = MdlValueTest;

// An empty list is the answer both for an empty text and for a malformed one, so a caller who must
// tell them apart has to look at the text as well. "[]" is different: it is one group with nothing
// in it.
TEST(ValueTextGroups, BracketGroupsAreTheWholeTextOrNothing)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> groups;
    };
    // Just the outermost level is split: "[[1][2]][[3]]" gives "[1][2]" and "[3]", whose own
    // brackets are left for a further call. A single character outside the groups, even a blank
    // between two of them, spoils the whole text.
    const Case cases[] = {
        { "[1][2]", { "1", "2" } },
        { "[[1][2]][[3]]", { "[1][2]", "[3]" } },
        { "[]", { "" } },
        { "[][]", { "", "" } },
        { "[a;b][c d]", { "a;b", "c d" } },
        { "", {} },
        { "[1] [2]", {} },
        { "[1]x", {} },
        { "[1", {} },
        { "1", {} },
        { "x[1]", {} },
        { "[1]]", {} },
        { "[[1]", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitBracketGroups(c.text, '[', ']'), c.groups) << c.text;

    struct Closing
    {
        std::string text;
        std::size_t position;
        // Signed, because -1 stands for "no closing bracket found".
        long long closing;
    };
    // Depth decides the match. In "[[1][2]][[3]]" the bracket at 0 is closed at 7, after the inner
    // pairs have closed at 3 and 6. The position must itself hold an opening bracket, so "x[1]"
    // from 0 gives -1, as do positions at or past the end of the text.
    const Closing closings[] = {
        { "[[1][2]][[3]]", 0, 7 },
        { "[[1][2]][[3]]", 1, 3 },
        { "[[1][2]][[3]]", 8, 12 },
        { "[]", 0, 1 },
        { "x[1]", 0, -1 },
        { "[1]", 3, -1 },
        { "[1]", 99, -1 },
        { "[[1]", 0, -1 },
        { "(a(b))", 0, 5 },
    };
    for (const Closing& c : closings)
        EXPECT_EQ(findClosingBracket(c.text, c.text[0] == '(' ? '(' : '[', c.text[0] == '(' ? ')' : ']', c.position),
            c.closing)
            << c.text << " at " << c.position;
}

TEST_F(ValueTextTest, EveryKindPrintsItsForm)
{
    const auto float2 = MDLTypeVector::createFloat2(0);
    const auto pairs = MDLArray::create(factory(), MDLTypeArray::createImmediate(float2, 2, 0));
    // Setting the first element alone makes the expected text "[0.5;1][0;0]", which shows both the
    // order of the elements and the untouched default.
    as<MDLVector>(pairs->component(0))->setValues(std::vector<float> { 0.5f, 1 });
    const auto ints = MDLArray::create(factory(), MDLTypeArray::createImmediate(MDLTypeInteger::create(0), 3, 0));
    ints->fromString("[1][2][3]");
    // Enums print their number and not their name. The first entry is the default, so the fresh
    // value prints "-3".
    const auto modes = std::make_shared<MDLTypeEnum>(
        "mdl::modes", std::vector<MDLTypeEnum::Value> { { "low", -3 }, { "high", 3 } }, 0, 0);
    // Strings print as they are, with no quoting or escaping, even where they hold the separators
    // used by compound values.
    const auto text = std::make_shared<MDLString>(MDLTypeString::create(0), "a;b [c]");
    const auto call = std::make_shared<MDLCall>(MDLTypeCall::create(0), "mdl::base::file_texture_1");
    const auto light = MDLLightProfileReference::create();
    light->setName("profile_2");
    // This is the largest unsigned 64-bit number; printing it through a signed type would give -1.
    const auto reference = MDLParameterReference::create(nullptr, 18446744073709551615ull);
    // Floats print with nine significant digits and doubles with eighteen, so 0.1 appears as
    // 0.100000001 in one and 0.100000000000000006 in the other.
    const auto floatValue = MDLFloat::create(0.1f);
    const auto doubleValue = MDLDouble::create();
    doubleValue->setValue(0.1);
    const auto integer = MDLInteger::create();
    integer->setValue(-42);
    const auto yes = MDLBoolean::create();
    yes->setValue(true);

    struct Case
    {
        Data::SPtr value;
        std::string text;
    };
    // Colours differ from the other number lists: they print a fixed six decimals, so 0.5 is
    // "0.500000" in a colour but "0.5" in a vector.
    const Case cases[] = {
        { yes, "true" },
        { MDLBoolean::create(), "false" },
        { integer, "-42" },
        { MDLEnum::create(modes), "-3" },
        { reference, "18446744073709551615" },
        { MDLFloat::create(0.5f), "0.5" },
        { MDLFloat::create(1), "1" },
        { floatValue, "0.100000001" },
        { MDLFloat::create(FLT_MAX), "3.402823466e+38" },
        { MDLFloat::create(1e-5f), "9.99999975e-06" },
        { doubleValue, "0.100000000000000006" },
        { text, "a;b [c]" },
        { call, "mdl::base::file_texture_1" },
        { light, "profile_2" },
        { std::make_shared<MDLColor>(MDLTypeColor::create(0), std::vector<float> { 1, 0.5f, 0 }),
            "1.000000;0.500000;0.000000" },
        { std::make_shared<MDLColor>(MDLTypeColor::create(0), std::vector<float> {}), "" },
        { MDLVector::createFloat3(1, 2.5f, -3), "1;2.5;-3" },
        { MDLMatrix::createFloat(2, 2), "0;0;0;0" },
        { ints, "[1][2][3]" },
        { pairs, "[0.5;1][0;0]" },
        { MDLArray::create(factory(), MDLTypeArray::createDeferred(float2, 0)), "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value->toString(), c.text) << c.value->type()->name();
}

// Each row parses a text into a fresh value of its kind: what `fromString` answers and what the value prints
// afterwards ("unchanged" rows print the fresh value's own text).
TEST_F(ValueTextTest, EachKindParsesItsFormAndKeepsItselfOnFailure)
{
    // The entry 3 gives the row with 4294967299 its point. That number is 2^32 + 3 and would
    // become a valid 3 if cut to 32 bits, but it must be refused. An undeclared 2 is refused too,
    // and the value stays at the first entry, 0.
    const auto modes = std::make_shared<MDLTypeEnum>(
        "mdl::modes", std::vector<MDLTypeEnum::Value> { { "zero", 0 }, { "three", 3 } }, 0, 0);
    // Starting at 7 keeps a refused parse apart from one that resets to 0. Leading blanks and
    // trailing letters are tolerated, so "  42xyz" gives 42, but a text without digits or a number
    // outside 32 bits is refused.
    const auto seven = [] {
        const auto value = MDLInteger::create();
        value->setValue(7);
        return value;
    };
    // A wrong number of parts is noticed before anything is written, so "1;2" leaves 9;9;9. A bad
    // part is met while writing, so "1;x;3" is refused but leaves 1;9;9. A caller who needs the
    // old vector after a failure must keep a copy.
    const auto float3 = [] { return MDLVector::createFloat3(9, 9, 9); };
    // Unlike a vector, a colour is replaced as a whole or not at all: "0.1;0.2;x" leaves all three
    // channels as they were.
    const auto color = [] {
        return std::make_shared<MDLColor>(MDLTypeColor::create(0), std::vector<float> { 0.25f, 0.5f, 0.75f });
    };
    const auto deferredInts
        = [&] { return MDLArray::create(factory(), MDLTypeArray::createDeferred(MDLTypeInteger::create(0), 0)); };
    // An immediate array needs as many groups as it has elements and parses them in place.
    // "[5][6][7]" changes nothing, whereas "[5][x]" is refused after the first element has been
    // written and leaves "[5][0]".
    const auto twoInts
        = [&] { return MDLArray::create(factory(), MDLTypeArray::createImmediate(MDLTypeInteger::create(0), 2, 0)); };
    const auto deferredStrings
        = [&] { return MDLArray::create(factory(), MDLTypeArray::createDeferred(MDLTypeString::create(0), 0)); };
    // Two elements are present at the start because the empty text is a valid array of none: it is
    // accepted and empties the array, while a malformed text must leave "[1][2]".
    const auto filled = [&] {
        const auto value = deferredInts();
        value->fromString("[1][2]");
        return value;
    };

    struct Case
    {
        // A function and not a finished value, so each row parses into an object of its own and
        // cannot see what an earlier row wrote.
        std::function<Data::SPtr()> make;
        std::string text;
        bool accepted;
        std::string printed;
    };
    const Case cases[] = {
        { seven, "  42xyz", true, "42" },
        { seven, "xyz", false, "7" },
        { seven, "", false, "7" },
        { seven, " ", false, "7" },
        { seven, "-2147483648", true, "-2147483648" },
        { seven, "2147483648", false, "7" },
        { seven, "-2147483649", false, "7" },
        { seven, "99999999999999999999", false, "7" },
        { [] { return MDLBoolean::create(); }, "no", true, "true" },
        { [] { return MDLBoolean::create(); }, "1", true, "true" },
        { [] {
             // These rows start at true so that a false result proves the parse wrote it. Booleans
             // accept each text tried here: "FALSE", "0" and the empty text give false, and even
             // "no" gives true.
             const auto b = MDLBoolean::create();
             b->setValue(true);
             return b;
         },
            "FALSE", true, "false" },
        { [] {
             // The empty text is accepted here as false, whereas integers and float vectors refuse
             // it.
             const auto b = MDLBoolean::create();
             b->setValue(true);
             return b;
         },
            "", true, "false" },
        { [] {
             const auto b = MDLBoolean::create();
             b->setValue(true);
             return b;
         },
            "0", true, "false" },
        { [&] { return MDLEnum::create(modes); }, "3", true, "3" },
        { [&] { return MDLEnum::create(modes); }, "2", false, "0" },
        { [&] { return MDLEnum::create(modes); }, "4294967299", false, "0" },
        { [] { return MDLParameterReference::create(nullptr, 5); }, "18446744073709551615", true,
            "18446744073709551615" },
        { [] { return MDLParameterReference::create(nullptr, 5); }, "18446744073709551616", false, "5" },
        { [] { return MDLParameterReference::create(nullptr, 5); }, " -1", false, "5" },
        { [] { return MDLFloat::create(2); }, "1e39", false, "2" },
        { [] { return MDLFloat::create(2); }, "-1e39", false, "2" },
        { [] { return MDLFloat::create(2); }, "1e-50", false, "2" },
        { [] { return MDLFloat::create(2); }, "1.40129846e-45", true, "1.40129846e-45" },
        { [] { return MDLFloat::create(2); }, "0.0", true, "0" },
        { [] { return MDLFloat::create(2); }, "-inf", true, "-inf" },
        { [] { return MDLFloat::create(2); }, "12abc", true, "12" },
        { [] { return MDLDouble::create(); }, "1e309", false, "0" },
        { [] { return MDLDouble::create(); }, "1e-400", false, "0" },
        { [] { return MDLDouble::create(); }, "0.25", true, "0.25" },
        { [] { return std::make_shared<MDLString>(MDLTypeString::create(0), "old"); }, "[x];y", true, "[x];y" },
        { [] { return MDLTextureReference::create(MDLTypeTextureReference::create(0, 0)); }, "tex", true, "tex" },
        { float3, "1;2", false, "9;9;9" },
        { float3, "1;2;3;4", false, "9;9;9" },
        { float3, "1;x;3", false, "1;9;9" },
        { float3, "1;2;3;", true, "1;2;3" },
        { float3, "", false, "9;9;9" },
        { float3, "1;1e39;3", false, "1;9;9" },
        { color, "0.1;0.2;x", false, "0.250000;0.500000;0.750000" },
        { color, "0.1;0.2", false, "0.250000;0.500000;0.750000" },
        { color, "0.1;0.2;1e39", false, "0.250000;0.500000;0.750000" },
        { color, "0.1;0.2;0.3", true, "0.100000;0.200000;0.300000" },
        { deferredInts, "[5][6]", true, "[5][6]" },
        { twoInts, "[5] [6]", false, "[0][0]" },
        { twoInts, "[5][6][7]", false, "[0][0]" },
        { twoInts, "[5][x]", false, "[5][0]" },
        { filled, "", true, "" },
        // A malformed text is no array: it is refused and the elements stay.
        { filled, "[5] [6]", false, "[1][2]" },
        { filled, "[5][6", false, "[1][2]" },
        { filled, "5", false, "[1][2]" },
        { deferredStrings, "[a]b]", false, "" },
    };
    for (const Case& c : cases) {
        const Data::SPtr value = c.make();
        EXPECT_EQ(value->fromString(c.text), c.accepted) << value->type()->name() << " from \"" << c.text << "\"";
        EXPECT_EQ(value->toString(), c.printed) << value->type()->name() << " from \"" << c.text << "\"";
    }
}

TEST_F(ValueTextTest, CompoundTextsRoundTripOntoAResetClone)
{
    const auto record = MDLStruct::create(factory(),
        std::make_shared<MDLTypeStruct>(&context_, "mdl::record",
            std::vector<MDLTypeStruct::Field> { { MDLTypeInteger::create(0), "count" },
                { MDLTypeVector::createFloat3(0), "direction" }, { MDLTypeBoolean::create(0), "on" } },
            0, 0));
    ASSERT_TRUE(record->fromString("[7][1;0.5;0][true]"));
    EXPECT_EQ(record->toString(), "[7][1;0.5;0][true]");
    // Cloning and then resetting gives a default value of the same struct type, which serves as
    // the target for reading the text back.
    const Data::SPtr copy = record->clone();
    copy->reset();
    EXPECT_EQ(copy->toString(), "[0][0;0;0][false]");
    ASSERT_TRUE(copy->fromString(record->toString()));
    EXPECT_EQ(copy->toString(), "[7][1;0.5;0][true]");
    EXPECT_EQ(as<MDLInteger>(std::static_pointer_cast<MDLStruct>(copy)->field("count"))->value(), 7);
    // The number of groups must equal the number of fields, so two or four groups are refused for
    // these three fields.
    EXPECT_FALSE(copy->fromString("[7][1;0.5;0]"));
    EXPECT_FALSE(copy->fromString("[7][1;0.5;0][true][x]"));

    // Arrays of structs of arrays nest their groups.
    const auto nested = MDLArray::create(factory(),
        MDLTypeArray::createDeferred(std::make_shared<MDLTypeStruct>(&context_, "mdl::cell",
                                         std::vector<MDLTypeStruct::Field> {
                                             { MDLTypeArray::createDeferred(MDLTypeDouble::create(0), 0), "weights" },
                                             { MDLTypeString::create(0), "label" } },
                                         0, 0),
            0));
    // The outer level has two groups, one for each struct. The first holds "[[0.5][0.25]]" for the
    // weights and "[first]" for the label. In the second, "[]" is an empty text for the weights,
    // which makes a deferred array of no elements.
    const std::string form = "[[[0.5][0.25]][first]][[][second]]";
    ASSERT_TRUE(nested->fromString(form));
    EXPECT_EQ(nested->componentCount(), 2u);
    EXPECT_EQ(nested->toString(), form);
    const Data::SPtr nestedCopy = nested->clone();
    EXPECT_EQ(nestedCopy->toString(), form);

    // A string holding an unmatched "]" prints a text that is no longer groups; reading it back is refused.
    const auto strings = MDLArray::create(factory(), MDLTypeArray::createDeferred(MDLTypeString::create(0), 0));
    ASSERT_TRUE(strings->fromString("[a][b]"));
    // The text is set on the element itself, because no array text could deliver it: in "[x]y][b]"
    // the first group ends after "x", and the "y" then stands outside any group.
    strings->component(0)->fromString("x]y");
    const std::string broken = strings->toString();
    EXPECT_EQ(broken, "[x]y][b]");
    // The clone holds "x]y" although the array's text cannot be parsed, so cloning must not be
    // replaced by printing and reading back.
    const auto reader = strings->clone();
    EXPECT_FALSE(reader->fromString(broken));
    EXPECT_EQ(reader->toString(), broken);
}

// The given values followed by random ones of any bit pattern but NaN, `count` in all; `Bits` is the
// unsigned integer of the value's size.
template <class T, class Bits> std::vector<T> withRandom(std::vector<T> values, std::size_t count, std::mt19937& random)
{
    // Without arguments the distribution covers the whole range of `Bits`, so very small numbers
    // and infinities can turn up as well. `Bits` must be as wide as `T`, since the copy below
    // takes sizeof(T) bytes from it.
    std::uniform_int_distribution<Bits> anyBits;
    while (values.size() < count) {
        const Bits bits = anyBits(random);
        T value;
        std::memcpy(&value, &bits, sizeof value);
        // NaN is left out because its many bit patterns share a text, so the exact comparison
        // after reading back could not hold.
        if (!std::isnan(value))
            values.push_back(value);
    }
    return values;
}

// Writes one line for each value: the kind, a blank and the bits in hexadecimal. Negative zero as
// a float becomes "f 80000000", which keeps the sign that a comparison with 0 would miss.
template <class T, class Bits> QByteArray requests(char kind, const std::vector<T>& values)
{
    QByteArray lines;
    for (const T value : values) {
        Bits bits;
        std::memcpy(&bits, &value, sizeof bits);
        lines += kind + QByteArray(" ") + QByteArray::number(qulonglong(bits), 16) + "\n";
    }
    return lines;
}

// Floats and doubles print as printf's "%.9g" and "%.18g" do (Python as the independent printer), and every
// printed float reads back to the same bits.
TEST_F(ValueTextTest, NumbersPrintAsAnIndependentPrinterAndReadBackExactly)
{
    // "%.9g" changes to an exponent below 1e-4 and from 1e9 upwards, so values on both sides are
    // listed: 123456789 prints plainly, 1e9 does not. The neighbours of FLT_MAX and FLT_MIN test
    // the ends of the normal range.
    std::vector<float> edges { 0.0f, -0.0f, 0.1f, 0.5f, 1, -1, 3, 1e-5f, 1e-4f, 123456789.0f, 1e9f, FLT_MAX, -FLT_MAX,
        FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN, std::nextafter(FLT_MAX, 0.0f), std::nextafter(FLT_MIN, 0.0f), HUGE_VALF,
        -HUGE_VALF };
    // These are the powers of two that a float can hold, from the smallest subnormal, 2^-149, to
    // 2^127. With the 20 values above they make 297 edges, and random values fill the list up to
    // 2500.
    for (int e = -149; e <= 127; ++e)
        edges.push_back(std::ldexp(1.0f, e));
    // The fixed seed repeats the same values on each run, so a failure can be reproduced. Both
    // lists draw from this one generator, so changing how many floats are drawn also changes the
    // doubles.
    std::mt19937 random(20261231);
    const std::vector<float> floats = withRandom<float, std::uint32_t>(edges, 2500, random);
    const std::vector<double> doubles = withRandom<double, std::uint64_t>(
        { 0.0, -0.0, 0.1, 1e-300, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 1.0 / 3, 1e22, HUGE_VAL }, 500, random);

    const QByteArray lines
        = requests<float, std::uint32_t>('f', floats) + requests<double, std::uint64_t>('d', doubles);
    QList<QByteArray> answers;
    ASSERT_NO_FATAL_FAILURE(askNumberOracle(lines, answers));

    // The row count runs on through both loops: the first 2500 answers belong to the floats and
    // the next 500 to the doubles, in the order the requests were joined.
    int row = 0;
    int mismatches = 0;
    for (const float f : floats) {
        const auto value = MDLFloat::create(f);
        const std::string text = value->toString();
        // The row advances in the first operand, which is evaluated on each pass, so it stays in
        // step whether or not the texts agree. Each mismatch is counted, but just the first ten
        // are described, to keep the output readable.
        if (text != answers[row++].toStdString() && ++mismatches <= 10)
            ADD_FAILURE() << text << " printed, " << answers[row - 1].toStdString() << " expected";
        // Starting from 7 exposes a parse that answers true without writing the value.
        const auto back = MDLFloat::create(7);
        ASSERT_TRUE(back->fromString(text)) << text;
        const float read = back->value();
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
        if (std::memcmp(&f, &read, sizeof f) != 0 && ++mismatches <= 10)
            ADD_FAILURE() << text << " read back as " << read;
    }
    // Doubles are checked for their printed text alone; they are not read back here.
    for (const double d : doubles) {
        const auto value = MDLDouble::create();
        value->setValue(d);
        if (value->toString() != answers[row++].toStdString() && ++mismatches <= 10)
            ADD_FAILURE() << value->toString() << " printed, " << answers[row - 1].toStdString() << " expected";
    }
    // This fails the test on the total, so mismatches after the tenth count even though they were
    // not described.
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace Qvx::IRay::testing
