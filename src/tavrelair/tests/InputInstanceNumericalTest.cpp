/*
 * Checks numerical input instances: their raw bytes, their text form, and when a change flags the
 * altered outputs. A Fixture builds a description with a default and two altered outputs, 4 and 9,
 * and instantiates it on a recording graph. Values then go in through setValue, setValueAsString
 * or a reset, and the tests read back the value and the list of flagged uids. A real change adds
 * both uids, so the length of that list tells how many changes were seen.
 */
#include "RecordingInvalidation.h"
#include "tavrelair/src/InputDescNumerical.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <locale>

using namespace TavrelAir;
using Math::Vector2;
using Math::Vector3;
using Math::Vector4;

namespace {

// The instance keeps pointers to desc and graph. It is declared last so that it is destroyed
// first, while both still exist.
template <class T> struct Fixture
{
    explicit Fixture(const T& defaultValue = T {})
    {
        // Has to be set before instantiate, because the new instance starts with the description's
        // default as its value.
        desc.defaultValue = defaultValue;
        desc.alteredOutputUids = { 4, 9 };
        instance.reset(static_cast<InputInstanceNumerical<T>*>(desc.instantiate(&graph)));
    }
    InputDescNumerical<T> desc;
    RecordingInvalidation graph;
    FrameworkPtr<InputInstanceNumerical<T>> instance;
};

// The size is the component count times 4 with no padding: three components give 12 bytes, not 16.
template <class T> std::size_t rawSize()
{
    Fixture<T> f;
    return f.instance->getRawSize();
}

TEST(InputInstanceNumericalTest, RawSizesAndBytesAreTheValuesOwn)
{
    EXPECT_EQ(rawSize<int>(), 4u);
    EXPECT_EQ(rawSize<float>(), 4u);
    EXPECT_EQ(rawSize<Vector2<int>>(), 8u);
    EXPECT_EQ(rawSize<Vector2<float>>(), 8u);
    EXPECT_EQ(rawSize<Vector3<int>>(), 12u);
    EXPECT_EQ(rawSize<Vector3<float>>(), 12u);
    EXPECT_EQ(rawSize<Vector4<int>>(), 16u);
    EXPECT_EQ(rawSize<Vector4<float>>(), 16u);

    Fixture<Vector3<float>> f(Vector3<float> { 0.5f, 1.f, 0.25f });
    const float expected[3] = { 0.5f, 1.f, 0.25f };
    EXPECT_EQ(std::memcmp(f.instance->getRawData(), expected, 12), 0);
    // Here isModified compares the value with the bytes passed in, and asking does not flag any
    // output. The arrays differ in the third component alone, so the whole value has to be
    // compared.
    EXPECT_FALSE(f.instance->isModified(expected));
    const float other[3] = { 0.5f, 1.f, 0.5f };
    EXPECT_TRUE(f.instance->isModified(other));
    EXPECT_TRUE(f.graph.flagged.empty());
}

TEST(InputInstanceNumericalTest, ValueTextIsClassicWithSixDigitsAndNoBlanks)
{
    // The application may run with a global locale that writes a decimal comma and groups thousands; value
    // texts must not follow it.
    struct CommaPunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // Restoring the C++ global locale also sets the C locale; keep the one the test program runs in.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    // The locale object owns the facet and deletes it. The checks up to the restore are EXPECTs on
    // purpose: an ASSERT would leave the function early and the later tests would run with the
    // comma locale.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    Fixture<Vector3<float>> v(Vector3<float> { 0.5f, 1.f, 0.25f });
    EXPECT_EQ(v.instance->getValueAsString(), "0.5,1,0.25");
    Fixture<int> i(-3);
    EXPECT_EQ(i.instance->getValueAsString(), "-3");
    Fixture<float> big(1234567.f);
    EXPECT_EQ(big.instance->getValueAsString(), "1.23457e+06");
    Fixture<float> tenth(0.1f);
    EXPECT_EQ(tenth.instance->getValueAsString(), "0.1");
    Fixture<Vector4<int>> ints(Vector4<int> { 1, -2, 30000, 0 });
    EXPECT_EQ(ints.instance->getValueAsString(), "1,-2,30000,0");
    // Reading has to ignore the global locale as well, or the number would end at the point and
    // give 2.
    EXPECT_TRUE(tenth.instance->setValueAsString("2.5"));
    EXPECT_EQ(tenth.instance->value, 2.5f);

    std::locale::global(previous);
    std::setlocale(LC_ALL, cLocale.c_str());
}

// A vector text is refused when nothing is left of it at the start of a component: "1," has no
// text for y. A component that has text but no number reads as 0, so "a,b" is accepted as 0,0 and
// ",5" as 0,5. Text after the last component is ignored. A refused text leaves the whole value
// alone, including the components already read.
TEST(InputInstanceNumericalTest, ParsingAcceptsOrRefusesAsTheTextSays)
{
    const struct
    {
        const char* text;
        bool accepted;
        int x, y;
    } vectorCases[] = {
        { "1,2", true, 1, 2 },
        { "1", false, 7, 7 },
        { "1,", false, 7, 7 },
        { "1,2,", true, 1, 2 },
        { "1,2,3", true, 1, 2 },
        { "a,b", true, 0, 0 },
        { "", false, 7, 7 },
        { ",", false, 7, 7 },
        { ",5", true, 0, 5 },
        { " 3 , 4x", true, 3, 4 },
    };
    for (const auto& c : vectorCases) {
        Fixture<Vector2<int>> f(Vector2<int> { 7, 7 });
        EXPECT_EQ(f.instance->setValueAsString(c.text), c.accepted) << c.text;
        EXPECT_EQ(f.instance->value.x, c.x) << c.text;
        EXPECT_EQ(f.instance->value.y, c.y) << c.text;
        // Every fixture starts at 7,7, so any other expected value means one change and one flag
        // for each altered output.
        const bool changed = c.x != 7 || c.y != 7;
        const std::vector<std::uint32_t> expected
            = changed ? std::vector<std::uint32_t> { 4, 9 } : std::vector<std::uint32_t> {};
        EXPECT_EQ(f.graph.flagged, expected) << c.text;
    }

    // Scalars are stricter than vector components: "abc" is refused and does not become 0. Reading
    // stops at the first character that does not fit, so an int takes 12 from "12.9".
    const struct
    {
        const char* text;
        bool accepted;
        int value;
    } scalarCases[] = {
        { "12abc", true, 12 },
        { "abc", false, 5 },
        { "", false, 5 },
        { "  -8", true, -8 },
        { "12.9", true, 12 },
    };
    for (const auto& c : scalarCases) {
        Fixture<int> f(5);
        EXPECT_EQ(f.instance->setValueAsString(c.text), c.accepted) << c.text;
        EXPECT_EQ(f.instance->value, c.value) << c.text;
    }

    Fixture<Vector3<float>> floats;
    EXPECT_TRUE(floats.instance->setValueAsString("0.5,1e-2,-3"));
    EXPECT_FLOAT_EQ(floats.instance->value.y, 0.01f);
    EXPECT_FLOAT_EQ(floats.instance->value.z, -3.f);
}

TEST(InputInstanceNumericalTest, OnlyRealChangesFlagTheAlteredOutputs)
{
    // Both values have an exact short text, so writing and reading them back gives the same value
    // and no change.
    Fixture<Vector2<float>> f(Vector2<float> { 1.f, 2.f });
    // Its own text and reset at the default change nothing.
    EXPECT_TRUE(f.instance->setValueAsString(f.instance->getValueAsString()));
    f.instance->reset();
    EXPECT_FALSE(f.instance->isNonDefault());
    EXPECT_TRUE(f.graph.flagged.empty());

    f.instance->setValue(Vector2<float> { 1.f, 3.f });
    EXPECT_TRUE(f.instance->isNonDefault());
    EXPECT_EQ(f.graph.flagged, (std::vector<std::uint32_t> { 4, 9 }));
    f.instance->restoreDefault();
    EXPECT_EQ(f.instance->value.y, 2.f);
    // Going back to the default is a change of its own and adds 4 and 9 a second time.
    EXPECT_EQ(f.graph.flagged.size(), 4u);

    // A NaN never counts as a difference, in either direction.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Fixture<float> n(nan);
    EXPECT_FALSE(n.instance->isNonDefault());
    // The stored value is NaN, so the comparison sees no difference and the 1 is not stored.
    n.instance->setValue(1.f);
    EXPECT_TRUE(n.graph.flagged.empty());
    EXPECT_TRUE(std::isnan(n.instance->value));
}

// The flag is read while the instance is created, so isSystem has to be set before instantiate.
TEST(InputInstanceNumericalTest, SystemInputsStartWithoutHintsAndOthersWithThem)
{
    InputDescNumerical<int> system;
    system.isSystem = true;
    InputDescNumerical<int> plain;
    RecordingInvalidation graph;
    FrameworkPtr<InputInstanceBase> a(system.instantiate(&graph));
    FrameworkPtr<InputInstanceBase> b(plain.instantiate(&graph));
    EXPECT_TRUE(a->suppressHint);
    EXPECT_FALSE(b->suppressHint);
    EXPECT_FALSE(a->forceInclude);
    // The instance refers to the description itself and not to a copy, so the description must
    // outlive it. Here the locals declared first are destroyed last.
    EXPECT_EQ(a->desc, &system);
    EXPECT_EQ(a->parentGraph, &graph);
}

} // namespace
