/*
 * Checks the render options that are kept as attributes of one database element. Constructing a
 * SceneOptions makes sure the element exists and holds the defaults, getters read from it, and
 * setters write only when the value differs. Section planes are stored as a list that is replaced
 * as a whole. When there is no element, the object can still be constructed, but its calls report
 * failure.
 */
#include "iray/src/SceneOptions.h"

#include "StandInFixture.h"
#include "iray/src/SceneElement.h"

#include <functional>

namespace Qvx::IRay::testing {
namespace {

class SceneOptionsTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        start();
    }
};

TEST_F(SceneOptionsTest, TheContextsOptionsHoldEveryDefault)
{
    // The context hands out a weak pointer. Locking it keeps the options alive for the test and
    // for the getters below, which hold copies of it.
    const std::shared_ptr<SceneOptions> options = context_->sceneOptions().lock();
    ASSERT_TRUE(options);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(options->name().rfind("options_", 0), 0u) << options->name();

    struct Row
    {
        const char* attribute;
        // Brings getters of different types into one form: flags become 1 or 0 and integers become
        // floats, which hold values up to 500 exactly.
        std::function<bool(float&)> get;
        float value;
    };
    // Turns a member getter into a row's function. The inner lambda copies the shared pointer and
    // the member pointer, because it is called after this one has returned. A failed read leaves
    // -1, which no row expects.
    const auto asInt = [&](bool (SceneOptions::*get)(int&) const) {
        return [options, get](float& out) {
            int value = -1;
            const bool read = (options.get()->*get)(value);
            out = float(value);
            return read;
        };
    };
    const auto asBool = [&](bool (SceneOptions::*get)(bool&) const) {
        return [options, get](float& out) {
            // A failed read would look like a default of 0, so for flags the returned result
            // matters as much as the value.
            bool value = false;
            const bool read = (options.get()->*get)(value);
            out = value ? 1.0f : 0.0f;
            return read;
        };
    };
    const auto asFloat = [&](bool (SceneOptions::*get)(float&) const) {
        return [options, get](float& out) { return (options.get()->*get)(out); };
    };
    const Row rows[] = {
        { "min samples", asInt(&SceneOptions::getMinSamples), 1 },
        { "max samples", asInt(&SceneOptions::getMaxSamples), 500 },
        { "max time", asInt(&SceneOptions::getMaxTime), 60 },
        { "quality enabled", asBool(&SceneOptions::getQualityEnabled), 1 },
        { "quality", asFloat(&SceneOptions::getQuality), 0.98f },
        { "converged pixel ratio", asFloat(&SceneOptions::getConvergedPixelRatio), 0.95f },
        { "caustic sampler", asBool(&SceneOptions::getCausticSampler), 0 },
        { "firefly filter", asBool(&SceneOptions::getFireflyFilter), 1 },
        { "meters per scene unit", asFloat(&SceneOptions::getMetersPerSceneUnit), 1 },
        { "post denoiser available", asBool(&SceneOptions::getPostDenoiserAvailable), 0 },
        { "post denoiser enabled", asBool(&SceneOptions::getPostDenoiserEnabled), 0 },
        { "post denoiser start iteration", asInt(&SceneOptions::getPostDenoiserStartIteration), 0 },
    };
    for (const Row& row : rows) {
        // No row expects -2, so a float getter that reports success without writing is noticed
        // too.
        float value = -2.0f;
        EXPECT_TRUE(row.get(value)) << row.attribute;
        EXPECT_EQ(value, row.value) << row.attribute;
    }

    // The element is written in table order, each attribute with its type.
    TransactionGuard guard = TransactionGuard::read(context_);
    ptsdk::Handle<const ptsdk::IOptions> element(guard->access<ptsdk::IOptions>(options->name().c_str()));
    ASSERT_TRUE(element);
    // The getters above hide the stored type, so one attribute of each kind is checked on the
    // element itself.
    EXPECT_STREQ(element->get_attribute_type_name("progressive_rendering_quality"), "Float32");
    EXPECT_STREQ(element->get_attribute_type_name("post_denoiser_start_iteration"), "Sint32");
    EXPECT_STREQ(element->get_attribute_type_name("iray_firefly_filter"), "Boolean");
}

TEST_F(SceneOptionsTest, SettersWriteOnlyChangesAndTheElementGoesWithTheOptions)
{
    std::string name;
    {
        SceneOptions options(context_, "options_test");
        // Copied, because the options are gone when the name is looked up at the end.
        name = options.name();
        const quint32 start = context_->timeStamp();
        // 500 is the default already written by the constructor, so this succeeds without a
        // change; the 1000 after it costs one.
        EXPECT_TRUE(options.setMaxSamples(500));
        EXPECT_EQ(context_->timeStamp(), start);
        EXPECT_TRUE(options.setMaxSamples(1000));
        EXPECT_EQ(context_->timeStamp(), start + 1);
        int samples = 0;
        ASSERT_TRUE(options.getMaxSamples(samples));
        EXPECT_EQ(samples, 1000);
        EXPECT_TRUE(options.metadata() && options.metadata()->isEmpty());

        // Made again over an element with other values, the defaults are written back.
        SceneOptions again(context_, "options_test");
        ASSERT_TRUE(again.getMaxSamples(samples));
        EXPECT_EQ(samples, 500);
    }
    // Opened after both objects are destroyed, so it sees the database without their element.
    TransactionGuard guard = TransactionGuard::read(context_);
    EXPECT_FALSE(ptsdk::Handle<const ptsdk::IInterface>(guard->access(name.c_str())));
}

TEST_F(SceneOptionsTest, SectionPlanesRoundTripInOrderAndAnEmptyListRemovesThem)
{
    SceneOptions options(context_, "options_planes");
    EXPECT_TRUE(options.sectionPlanes().empty());
    // The two planes differ in every field that is set: one has only clipLight, the other only
    // disabled. Swapped planes or mixed-up flags would therefore show.
    SceneOptions::SectionPlane a;
    a.origin[0] = 1.0f;
    a.normal[2] = 1.0f;
    a.clipLight = true;
    SceneOptions::SectionPlane b;
    b.origin[1] = -2.0f;
    b.normal[0] = -1.0f;
    b.disabled = true;
    ASSERT_TRUE(options.setSectionPlanes({ a, b }));
    const std::vector<SceneOptions::SectionPlane> read = options.sectionPlanes();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].origin[0], 1.0f);
    EXPECT_EQ(read[0].normal[2], 1.0f);
    EXPECT_TRUE(read[0].clipLight);
    EXPECT_FALSE(read[0].disabled);
    EXPECT_EQ(read[1].origin[1], -2.0f);
    EXPECT_EQ(read[1].normal[0], -1.0f);
    EXPECT_FALSE(read[1].clipLight);
    EXPECT_TRUE(read[1].disabled);

    // Going from two planes to one would leave the old second plane behind if the list were only
    // overwritten in part.
    ASSERT_TRUE(options.setSectionPlanes({ b }));
    EXPECT_EQ(options.sectionPlanes().size(), 1u) << "a new list replaces the old one";

    ASSERT_TRUE(options.setSectionPlanes({}));
    EXPECT_TRUE(options.sectionPlanes().empty());
    TransactionGuard guard = TransactionGuard::read(context_);
    ptsdk::Handle<const ptsdk::IOptions> element(guard->access<ptsdk::IOptions>(options.name().c_str()));
    ASSERT_TRUE(element);
    // A null type name means that the attribute itself is gone, not just that its list is empty.
    EXPECT_EQ(element->get_attribute_type_name("section_planes"), nullptr);
}

TEST_F(SceneOptionsTest, WithoutItsElementEveryGetterAndSetterFails)
{
    // Made before the library runs: nothing can be stored.
    manager_.stop(false);
    SceneOptions options(context_, "options_none");
    int samples = 7;
    EXPECT_FALSE(options.getMaxSamples(samples));
    // A failed getter leaves the caller's variable as it was.
    EXPECT_EQ(samples, 7);
    EXPECT_FALSE(options.setMaxSamples(3));
    EXPECT_FALSE(options.setSectionPlanes({ SceneOptions::SectionPlane() }));
    // No element and no planes look the same here: the list is empty in both cases.
    EXPECT_TRUE(options.sectionPlanes().empty());
}

} // namespace
} // namespace Qvx::IRay::testing
