// The camera classes' records and defaults, a new document's default camera, copies that clone every owned camera,
// and registering twice.

#include "camera/src/CameraSettingsData.h"

#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Object.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Qvx {
namespace {

using PaintData::ClassDescriptor;
using PaintData::DataType;

// Checks the camera records against hand-written tables and values: the descriptors' layout, the
// values a camera gets from the registry, the content of a new document, and what copying does to
// owned cameras and to the selection. The classes are registered once before the first test,
// because creating an object by name depends on the registry. Each test then gets its own data
// context, so no objects carry over from one test to the next.
class CameraSettingsDataTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerCameraClasses(); }
    DataContext context;
};

TEST_F(CameraSettingsDataTest, EachRecordListsItsMembersInOrderWithTheirKinds)
{
    // One row per record, with the members in the order of the descriptor's fields. A member
    // added, moved or given another kind has to be changed here too.
    const struct
    {
        const ClassDescriptor* record;
        std::vector<std::pair<std::string, DataType>> members;
    } table[] = {
        { CameraSettingsData::staticDescriptor(),
            { { "selectedCamera", PaintData::DataType_WeakRef }, { "defaultCamera", PaintData::DataType_Pointer },
                { "sceneCameras", PaintData::DataType_PointerArray } } },
        { CameraTransformationData::staticDescriptor(),
            { { "label", PaintData::DataType_ByteArray }, { "type", PaintData::DataType_Enum },
                { "position", PaintData::DataType_Float3 }, { "rotation", PaintData::DataType_Float4 },
                { "focalLength", PaintData::DataType_Float }, { "filmSize", PaintData::DataType_Float2 },
                { "focusDistance", PaintData::DataType_Float }, { "aperture", PaintData::DataType_Float },
                { "orthographicHeight", PaintData::DataType_Float }, { "features", PaintData::DataType_UInt } } },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.record->name);
        EXPECT_EQ(row.record->base, PaintData::DataObjectBase::staticDescriptor());
        // Fatal on purpose: the loop below indexes the descriptor's fields by the table's size, so
        // a shorter record would be read past its end.
        ASSERT_EQ(row.record->fieldCount, row.members.size());
        for (size_t i = 0; i < row.members.size(); ++i) {
            EXPECT_EQ(row.record->fields[i].name, row.members[i].first);
            EXPECT_EQ(row.record->fields[i].type, row.members[i].second) << row.members[i].first;
            EXPECT_EQ(row.record->fields[i].flags, 0u);
        }
    }
    EXPECT_STREQ(CameraSettingsData::staticDescriptor()->name, "CameraSettingsData");
    EXPECT_STREQ(CameraTransformationData::staticDescriptor()->name, "CameraTransformationData");
    // Field 1 is defaultCamera, by the order checked above. Its nested record must be the camera's
    // own descriptor, not merely one with the same name.
    EXPECT_EQ(CameraSettingsData::staticDescriptor()->fields[1].nested, CameraTransformationData::staticDescriptor());
}

TEST_F(CameraSettingsDataTest, ARegistryCameraHoldsTheDefaultsWithTheComputedFocalLength)
{
    const Object camera = context.createObject("CameraTransformationData");
    const auto* c = camera.as<CameraTransformationData>();
    EXPECT_EQ(c->label, "");
    EXPECT_EQ(c->type, CameraType::Perspective);
    EXPECT_EQ(c->position, PaintData::Float3::Zero());
    EXPECT_EQ(c->rotation, PaintData::Float4(0.f, 0.f, 0.f, 1.f));
    // Half the film height over the tangent of half of 50 degrees: 7.7724 / 0.46631 = 16.668. The
    // default lens therefore sees 50 degrees vertically.
    EXPECT_NEAR(c->focalLength, 15.5448 * 0.5 / std::tan(25.0 * M_PI / 180.0), 1e-4);
    // Rounding to three decimals first makes an exact comparison with 16.668 possible.
    EXPECT_EQ(std::round(c->focalLength * 1000.f) / 1000.f, 16.668f);
    EXPECT_EQ(c->filmSize, PaintData::Float2(20.7264f, 15.5448f));
    EXPECT_EQ(c->focusDistance, 2.5f);
    EXPECT_EQ(c->aperture, 0.f);
    EXPECT_EQ(c->orthographicHeight, 1.f);
    EXPECT_EQ(c->features, 0u);

    // The registry builds the bare root only. The own camera, the selection and the list stay
    // empty until something fills them, as createDefaultCameraSettings does in the next test.
    const Object root = context.createObject("CameraSettingsData");
    EXPECT_TRUE(root.getObject("defaultCamera").isNull());
    EXPECT_TRUE(root.getObject("selectedCamera").isNull());
    EXPECT_EQ(root.arraySize("sceneCameras"), 0u);
}

TEST_F(CameraSettingsDataTest, ANewDocumentLooksThroughTheDefaultCameraAtTwoMetres)
{
    const std::unique_ptr<DataContext> settings = createDefaultCameraSettings();
    const Object root = settings->root();
    // Fatal, like the camera check below, because the lines after it read through the object.
    ASSERT_FALSE(root.isNull());
    const Object camera = root.getObject("defaultCamera");
    ASSERT_FALSE(camera.isNull());
    const auto* c = camera.as<CameraTransformationData>();
    EXPECT_EQ(c->label, "Default camera");
    // Two units along +Z with the identity rotation. A camera looks along its −Z, so the origin is
    // in front of it.
    EXPECT_EQ(c->position, PaintData::Float3(0.f, 0.f, 2.f));
    EXPECT_EQ(c->rotation, PaintData::Float4(0.f, 0.f, 0.f, 1.f));
    // A weak reference stores a uid, so the camera needs one other than zero before it can be
    // selected.
    EXPECT_NE(camera.uid(), 0u);
    // The selection is checked twice: first the raw uid in the record, then the object the context
    // finds for it.
    EXPECT_EQ(root.as<CameraSettingsData>()->selectedCamera.uid, camera.uid());
    EXPECT_EQ(root.getObject("selectedCamera").uid(), camera.uid());
    EXPECT_EQ(root.arraySize("sceneCameras"), 0u);
}

TEST_F(CameraSettingsDataTest, ACopyClonesEveryOwnedCameraAndAnAssignmentCopiesTheUid)
{
    CameraSettingsData settings;
    settings.defaultCamera.reset(std::make_unique<CameraTransformationData>());
    settings.defaultCamera->label = "own";
    auto scene = std::make_unique<CameraTransformationData>();
    scene->label = "left";
    scene->focalLength = 35.f;
    settings.sceneCameras.push_back(std::move(scene));
    // The uid belongs to no camera here. Copying a weak reference copies the number and does not
    // look for its target.
    settings.selectedCamera.uid = 7;
    const CameraSettingsData copy(settings);
    ASSERT_TRUE(copy.defaultCamera);
    // Different addresses with equal content show a deep copy; a shared pointer would pass the
    // label check alone.
    EXPECT_NE(copy.defaultCamera.get(), settings.defaultCamera.get());
    EXPECT_EQ(copy.defaultCamera->label, "own");
    ASSERT_EQ(copy.sceneCameras.size(), 1u);
    EXPECT_NE(copy.sceneCameras[0], settings.sceneCameras[0]);
    EXPECT_EQ(copy.sceneCameras[0]->focalLength, 35.f);
    EXPECT_EQ(copy.selectedCamera.uid, 7u);
    // Changing the source after the copy shows that the two lists share no camera.
    settings.sceneCameras[0]->label = "changed";
    EXPECT_EQ(copy.sceneCameras[0]->label, "left");

    CameraTransformationData a;
    a.uid = 42;
    a.aperture = 0.5f;
    a.features = kCameraHasFilmGate;
    CameraTransformationData b;
    // Assigned in a separate statement so that the assignment operator runs and not the copy
    // constructor. The uid goes along with the values.
    b = a;
    EXPECT_EQ(b.uid, 42u);
    EXPECT_EQ(b.aperture, 0.5f);
    EXPECT_EQ(b.features, kCameraHasFilmGate);
}

TEST_F(CameraSettingsDataTest, RegisteringAgainChangesNothing)
{
    // The suite's set-up has already registered the class, so both calls below are repeats, one
    // through the module's function and one directly on the registry.
    const DataClassType* before = DataTypeRegistry::instance().findClass("CameraTransformationData");
    ASSERT_NE(before, nullptr);
    registerCameraClasses();
    DataTypeRegistry::registerClass<CameraTransformationData>();
    // The same address means the repeat did not replace the entry, so a class pointer taken
    // earlier still matches the registry.
    EXPECT_EQ(DataTypeRegistry::instance().findClass("CameraTransformationData"), before);
    EXPECT_NE(DataTypeRegistry::instance().findClass("CameraSettingsData"), nullptr);
}

} // namespace
} // namespace Qvx
