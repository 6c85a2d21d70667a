// The post-effect classes' records and defaults, the factory root's null children, copies that keep a null child
// null, and typed access errors.

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "posteffects/src/DataPostEffectsParameters.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace {

// Checks the parameter classes at three levels: their static descriptors, the values of newly
// created objects, and what happens when objects are copied or accessed by type. Objects come from
// a context made afresh for each test, while the class registration is done once for the suite.
// The document and the manager build on these rules, above all on the difference between a null
// child and an effect that is present but switched off.
class PostEffectParameters : public ::testing::Test
{
protected:
    // Registers twice on purpose: a second registration must do no harm.
    static void SetUpTestSuite()
    {
        registerPostEffectClasses();
        registerPostEffectClasses();
    }
    DataContext context;
};

TEST_F(PostEffectParameters, EachRecordListsItsOwnMembersInOrderAboveTheSwitchOfTheBase)
{
    using PaintData::ClassDescriptor;
    // A descriptor lists the members its class declares itself and reaches inherited ones through
    // the base pointer, so the shared switch is found here and not in the records below.
    const ClassDescriptor* base = DataPostEffectBase::staticDescriptor();
    // An ASSERT, since the next lines read the first field.
    ASSERT_EQ(base->fieldCount, 1u);
    EXPECT_STREQ(base->fields[0].name, "enable");
    EXPECT_EQ(base->fields[0].type, PaintData::DataType_Bool);
    EXPECT_EQ(base->base, PaintData::DataObjectBase::staticDescriptor());
    // Members are given in declaration order and without the inherited switch, which is why depth
    // of field has an empty list.
    const struct
    {
        const ClassDescriptor* record;
        std::vector<std::string> members;
    } table[] = {
        { DataPostEffectsParameters::staticDescriptor(),
            { "dofParameters", "toneMapParameters", "colorCorrection", "glareParameters", "temporalAntialiasParameters",
                "vignette", "lensDistortion", "subsurfaceScatteringParameters" } },
        { DataDOFParameters::staticDescriptor(), {} },
        { DataToneMappingParameters::staticDescriptor(),
            { "exposure", "gamma", "functionIndex", "mappingFactor", "ditherOffsetScaleAuto", "ditherOffsetScale" } },
        { DataColorCorrectionParameters::staticDescriptor(),
            { "grayscale", "negative", "saturation", "contrast", "brightness", "bias", "sepiaToneRatio",
                "temperatureInKelvins", "temperatureLuminance", "whiteBalanceInKelvins", "whiteBalanceLuminance" } },
        { DataGlareParameters::staticDescriptor(), { "luminance", "threshold", "shape", "remapFactor" } },
        { DataLensDistortionParameters::staticDescriptor(),
            { "power", "fovInDeg", "edgeRoundness", "edgeSmoothness" } },
        { DataVignetteParameters::staticDescriptor(), { "strength", "fovDependence" } },
        { DataSubsurfaceScatteringParameters::staticDescriptor(), { "nbSamples" } },
        { DataTemporalAntialiasParameters::staticDescriptor(), { "nbFrames" } },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.record->name);
        // The root sits directly on the same base as the effects, which gives it a switch of its
        // own.
        EXPECT_EQ(row.record->base, base);
        // Stops the test on a mismatch, as the loop indexes the fields by the expected count and
        // could run past the end of the record.
        ASSERT_EQ(row.record->fieldCount, row.members.size());
        for (size_t i = 0; i < row.members.size(); ++i) {
            // The right side is a std::string, so this compares text and not pointers.
            EXPECT_EQ(row.record->fields[i].name, row.members[i]);
            EXPECT_EQ(row.record->fields[i].flags, 0u);
        }
    }
    // Indexes start at zero: field 2 is functionIndex, and field 5 of the root, checked next, is
    // vignette.
    EXPECT_EQ(DataToneMappingParameters::staticDescriptor()->fields[2].type, PaintData::DataType_Enum);
    EXPECT_EQ(
        DataPostEffectsParameters::staticDescriptor()->fields[5].nested, DataVignetteParameters::staticDescriptor());
}

// These are the values a member has when nothing has been loaded or set; the document and manager
// tests compare against several of them, such as the vignette strength of 0.2.
TEST_F(PostEffectParameters, NewObjectsHoldTheirDefaults)
{
    const Object glare = context.create<DataGlareParameters>();
    EXPECT_FALSE(glare.getBool("enable"));
    EXPECT_EQ(glare.as<DataGlareParameters>()->shape, GlareShape::FilterCrossScreenSpectral);
    EXPECT_EQ(glare.as<DataGlareParameters>()->threshold, 0.9f);
    // The pointer is used after the temporary handle is gone, so the test relies on the object
    // living on in its context.
    const auto* tone = context.create<DataToneMappingParameters>().as<DataToneMappingParameters>();
    EXPECT_EQ(tone->functionIndex, ToneMappingFunction::Linear);
    EXPECT_EQ(tone->mappingFactor, 32.f);
    EXPECT_TRUE(tone->ditherOffsetScaleAuto);
    const auto* colour = context.create<DataColorCorrectionParameters>().as<DataColorCorrectionParameters>();
    EXPECT_EQ(colour->temperatureInKelvins, 6500.f);
    EXPECT_EQ(colour->saturation, 1.f);
    const auto* lens = context.create<DataLensDistortionParameters>().as<DataLensDistortionParameters>();
    EXPECT_EQ(lens->edgeRoundness, 0.05f);
    EXPECT_EQ(lens->fovInDeg, 45.f);
    const auto* vignette = context.create<DataVignetteParameters>().as<DataVignetteParameters>();
    EXPECT_EQ(vignette->strength, 0.2f);
    EXPECT_EQ(vignette->fovDependence, 0.1f);
    EXPECT_EQ(context.create<DataSubsurfaceScatteringParameters>().getIntValue("nbSamples"), 16);
    EXPECT_EQ(context.create<DataTemporalAntialiasParameters>().getIntValue("nbFrames"), 16);
}

// A root straight from the factory has no effect objects, unlike the manager's default tree, where
// each effect exists and is switched off. Copying must keep that difference and must not fill in
// the missing children.
TEST_F(PostEffectParameters, AFactoryRootHasNullChildrenAndACopyKeepsANullChildNull)
{
    const Object root = context.create<DataPostEffectsParameters>();
    for (const char* member : { "dofParameters", "toneMapParameters", "colorCorrection", "glareParameters",
             "temporalAntialiasParameters", "vignette", "lensDistortion", "subsurfaceScatteringParameters" })
        EXPECT_TRUE(root.getObject(member).isNull()) << member;

    auto* instance = root.as<DataPostEffectsParameters>();
    // Works on the instance directly, so that one child is set while the others stay null.
    instance->glareParameters.reset(std::make_unique<DataGlareParameters>());
    // 2 is not the default of 0.9, so finding it in the copy shows that the value was copied and
    // not made anew.
    instance->glareParameters->threshold = 2.f;
    const DataPostEffectsParameters copy(*instance);
    EXPECT_FALSE(copy.vignette);
    ASSERT_TRUE(copy.glareParameters);
    // Different addresses show a deep copy; raising the original to 3 afterwards must leave the
    // copy at 2.
    EXPECT_NE(copy.glareParameters.get(), instance->glareParameters.get());
    instance->glareParameters->threshold = 3.f;
    EXPECT_EQ(copy.glareParameters->threshold, 2.f);
}

TEST_F(PostEffectParameters, TypedAccessRefusesAnotherClassAndAnEmptyHandle)
{
    const Object glare = context.create<DataGlareParameters>();
    try {
        // Both classes share the effect base, yet a shared base is not enough: the class asked for
        // has to fit the object.
        glare.as<DataColorCorrectionParameters>();
        // Reached when nothing was thrown; FAIL also returns, so the second case is then not run.
        FAIL() << "no exception";
    } catch (const DataException& error) {
        EXPECT_STREQ(error.what(), "Bad typed access : invalid type");
    }
    try {
        // The empty handle has an error text of its own, so callers can tell a missing object from
        // one of the wrong class.
        Object().as<DataColorCorrectionParameters>();
        FAIL() << "no exception";
    } catch (const DataException& error) {
        EXPECT_STREQ(error.what(), "Null object access is invalid.");
    }
}

} // namespace
} // namespace Qvx
