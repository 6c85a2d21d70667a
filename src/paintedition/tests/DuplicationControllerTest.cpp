// The symmetry controller over a project's symmetry settings: reads with their fallbacks, writes through the
// caller's modifier, the mode change kept out of the undo stack, and the step matrices and mirror plane
// (expected values computed independently with numpy).

#include "paintedition/src/DuplicationController.h"

#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsDefaults.h"

#include <Eigen/Geometry>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using PaintData::Float3;
using PaintData::Float4;
using PaintData::Matrix4;

// Each test gets its own context and one "SettingsSymmetry" object. Members are written straight
// onto that object or through a controller, and the controller's readers must reflect what the
// object holds at that moment.
class DuplicationControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes are asked for by name in createObject, so both registrations go before it. A
        // failed ASSERT here stops the test before its body runs.
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        settings = context.createObject("SettingsSymmetry");
        ASSERT_TRUE(settings.isValid());
    }

    // Writes all seven members apart from the colour, directly and without a modifier, so a table
    // case inherits nothing from the case before it.
    void configure(uint32_t type, uint32_t mirrorAxis, Float3 offsets, uint32_t radialAxis, Float3 point,
        uint32_t count, float span)
    {
        settings.setPrimitive("type", Primitive(type));
        settings.setPrimitive("mirrorAxis", Primitive(mirrorAxis));
        settings.setPrimitive("mirrorOffsets", Primitive(offsets));
        settings.setPrimitive("radialAxis", Primitive(radialAxis));
        settings.setPrimitive("radialPoint", Primitive(point));
        settings.setPrimitive("radialDuplicationCount", Primitive(count));
        settings.setPrimitive("radialAngleSpan", Primitive(span));
    }

    // homogeneous() appends w = 1 and hnormalized() divides by the resulting w, so a matrix that
    // spoils w shows up as a wrong point.
    static Float3 apply(const Matrix4& m, Float3 p) { return (m * p.homogeneous()).hnormalized(); }

    DataContext context;
    Object settings;
};

// isApprox is relative to the smaller of the two norms, so against a zero vector it accepts
// nothing but an exact match. The absolute distance covers that case, while the relative test
// leaves larger vectors a proportionate margin.
void expectNear(const Float3& actual, const Float3& expected)
{
    EXPECT_TRUE(actual.isApprox(expected, 1e-5f) || (actual - expected).norm() < 1e-5f)
        << "got (" << actual.x() << ", " << actual.y() << ", " << actual.z() << ")";
}

TEST_F(DuplicationControllerTest, NewSettingsReadTheirClassDefaults)
{
    const DuplicationController controller(settings);
    EXPECT_TRUE(controller.isValid());
    EXPECT_EQ(controller.type(), DuplicationController::None);
    // The class default is 2, whereas the same read on a null object gives 0. The two values tell
    // a real default from the controller's fallback.
    EXPECT_EQ(controller.radialAxis(), 2u);
    EXPECT_EQ(controller.radialDuplicationCount(), 5u);
    EXPECT_FLOAT_EQ(controller.radialAngleSpan(), 6.2831855f);
    expectNear(controller.color(), Float3(1, 0, 0));
    // The type decides before the count: the settings hold 5 radial copies, yet with None there is
    // nothing to duplicate and the step matrix stays the identity.
    EXPECT_EQ(controller.duplicateCount(), 0u);
    EXPECT_TRUE(controller.duplicateMatrix().isIdentity());
}

// One setting of all the members with the number of copies it must give and one point traced
// through a single step, from `from` to `to`.
struct StepCase
{
    const char* name;
    uint32_t type, mirrorAxis;
    Float3 offsets;
    uint32_t radialAxis;
    Float3 point;
    uint32_t count;
    float span;
    unsigned expectedCount;
    Float3 from, to;
};

TEST_F(DuplicationControllerTest, OneStepMapsPointsAsNumpyComputes)
{
    const float pi = 3.14159265f;
    // A mirror sends a coordinate c to 2 * offset - c: 2 * 0.5 - 1 = 0 across X, and 2 * -1 - 3 =
    // -5 across Z. A radial step is span / count: a full turn over 4 is 90 degrees, so (2, 2),
    // which is (1, 0) from the centre (1, 2), becomes (0, 1) from it, or (1, 3). Rotations are
    // right-handed, which is why a quarter turn about Y takes +X to -Z.
    const StepCase cases[] = {
        { "mirror X ignores the Y and Z offsets", 1, 0, { 0.5f, 7, 9 }, 2, { 0, 0, 0 }, 5, 0, 1, { 1, 2, 3 },
            { 0, 2, 3 } },
        { "mirror Z at -1", 1, 2, { 4, 4, -1 }, 0, { 0, 0, 0 }, 5, 0, 1, { 1, 2, 3 }, { 1, 2, -5 } },
        { "radial Z about (1, 2), quarter turns", 2, 0, { 0, 0, 0 }, 2, { 1, 2, 3 }, 4, 2 * pi, 4, { 2, 2, 0 },
            { 1, 3, 0 } },
        { "radial Z keeps the height", 2, 0, { 0, 0, 0 }, 2, { 1, 2, 3 }, 4, 2 * pi, 4, { 2, 2, 5 }, { 1, 3, 5 } },
        { "radial Y half turn", 2, 0, { 0, 0, 0 }, 1, { 0, 0, 0 }, 2, pi, 2, { 1, 0, 0 }, { 0, 0, -1 } },
        { "radial defaults, a fifth of a turn", 2, 0, { 0, 0, 0 }, 2, { 0, 0, 0 }, 5, 6.2831855f, 5, { 1, 0, 0 },
            { 0.309017f, 0.9510565f, 0 } },
        { "radial X off the axis", 2, 0, { 0, 0, 0 }, 0, { 3, 1, -2 }, 3, 1.f, 3, { 0, 1, 1 },
            { 0, 0.0184159f, 0.8348708f } },
        { "a type beyond radial is none", 7, 0, { 1, 1, 1 }, 2, { 0, 0, 0 }, 5, 1.f, 0, { 1, 2, 3 }, { 1, 2, 3 } },
        { "radial without copies", 2, 0, { 0, 0, 0 }, 2, { 1, 1, 1 }, 0, 1.f, 0, { 1, 2, 3 }, { 1, 2, 3 } },
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.type, c.mirrorAxis, c.offsets, c.radialAxis, c.point, c.count, c.span);
        const DuplicationController controller(settings);
        // A mirror makes one copy even though the radial count is 5. An unknown type and a radial
        // count of 0 make none, and both must then give the identity; with a count of 0 there is
        // no angle to divide the span into.
        EXPECT_EQ(controller.duplicateCount(), c.expectedCount);
        const Matrix4 m = controller.duplicateMatrix();
        // A step has to stay affine. This checks the bottom row itself, since apply() would divide
        // a uniform change of w away.
        EXPECT_TRUE(m.row(3).isApprox(Eigen::RowVector4f(0, 0, 0, 1)));
        expectNear(apply(m, c.from), c.to);
    }
}

TEST_F(DuplicationControllerTest, MirrorPlaneAndItsFrame)
{
    // The mirror is across Y (axis 1), so of the three offsets the -2 is the one that places the
    // plane.
    configure(1, 1, { 0, -2, 0 }, 2, { 0, 0, 0 }, 5, 1.f);
    const DuplicationController controller(settings);
    expectNear(controller.mirrorPlanePoint(), Float3(0, -2, 0));
    // The plane is stored as (n, d) with n · p + d = 0. For n = (0, 1, 0) and p = (0, -2, 0), d is
    // 2, the offset with its sign turned.
    EXPECT_TRUE(controller.mirrorPlane().isApprox(Float4(0, 1, 0, 2)));

    // The expected columns of the frame for one mirror axis. Across Y, u is Z and Y × Z = X,
    // giving (Z, X, Y). Across Z the next axis wraps round to X and Z × X = Y, giving (X, Y, Z).
    // Each triple is right-handed.
    struct FrameCase
    {
        uint32_t axis;
        Float3 x, y, z;
    };
    // u = the next axis, y = n × u, z = n: (Y, Z, X) for a mirror across X.
    const FrameCase frames[] = {
        { 0, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 } },
        { 1, { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { 2, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
    };
    for (const FrameCase& f : frames) {
        SCOPED_TRACE(f.axis);
        // The three offsets differ and none is zero, so taking the wrong one, or more than one,
        // moves the origin visibly.
        configure(1, f.axis, { 3, 5, 7 }, 2, { 0, 0, 0 }, 5, 1.f);
        const Matrix4 frame = DuplicationController(settings).mirrorPlaneFrame();
        expectNear(frame.block<3, 1>(0, 0), f.x);
        expectNear(frame.block<3, 1>(0, 1), f.y);
        expectNear(frame.block<3, 1>(0, 2), f.z);
        Float3 origin(0, 0, 0);
        // The origin keeps the offset of the mirrored axis alone: axis 1 gives (0, 5, 0).
        origin[f.axis] = Float3(3, 5, 7)[f.axis];
        expectNear(frame.block<3, 1>(0, 3), origin);
        EXPECT_TRUE(frame.row(3).isApprox(Eigen::RowVector4f(0, 0, 0, 1)));
        // The frame places the plane: its origin lies on it and local Z is its normal.
        const Float4 plane = DuplicationController(settings).mirrorPlane();
        // For axis 1 this is 5 + (-5) = 0; a wrong sign of d would give 10.
        EXPECT_NEAR(plane.head<3>().dot(frame.block<3, 1>(0, 3)) + plane.w(), 0.f, 1e-6f);
    }
}

TEST_F(DuplicationControllerTest, SettersWriteThroughTheCallersModifierAndUndo)
{
    QUndoStack stack;
    const DuplicationController controller(settings);
    {
        DataModifier modifier(&stack);
        // The macro gathers the seven writes below into one entry of the stack, so the user undoes
        // the whole edit in one step.
        modifier.startMacro("Symmetry edit");
        // The setters are callable on a const controller because they change the settings object,
        // not the controller.
        controller.setMirrorAxis(modifier, 2);
        controller.setMirrorOffsets(modifier, 1, 2, 3);
        controller.setRadialAxis(modifier, 1);
        controller.setRadialPoint(modifier, 4, 5, 6);
        controller.setRadialDuplicationCount(modifier, 9);
        controller.setRadialAngleSpan(modifier, 1.5f);
        controller.setColor(modifier, 0, 1, 0);
        modifier.endMacro();
    }
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(controller.mirrorAxis(), 2u);
    expectNear(controller.mirrorOffsets(), Float3(1, 2, 3));
    EXPECT_EQ(controller.radialAxis(), 1u);
    expectNear(controller.radialPoint(), Float3(4, 5, 6));
    EXPECT_EQ(controller.radialDuplicationCount(), 9u);
    EXPECT_FLOAT_EQ(controller.radialAngleSpan(), 1.5f);
    expectNear(controller.color(), Float3(0, 1, 0));
    // One undo takes the whole macro back. The first and a later member are read to see that it
    // reached beyond a single write, and both return to their class defaults.
    stack.undo();
    EXPECT_EQ(controller.mirrorAxis(), 0u);
    EXPECT_EQ(controller.radialDuplicationCount(), 5u);
}

TEST_F(DuplicationControllerTest, ModeChangeAppliesAtOnceOutOfTheUndoStack)
{
    QUndoStack stack;
    const DuplicationController controller(settings);
    // setType takes no modifier, unlike the other setters, so the change has no way into an undo
    // macro of the caller.
    controller.setType(DuplicationController::Radial);
    EXPECT_EQ(controller.type(), DuplicationController::Radial);
    EXPECT_TRUE(controller.isRadial());
    // The count follows the mode with no other write: 5 from the radial default, then 1 once the
    // mode is Mirror.
    EXPECT_EQ(controller.duplicateCount(), 5u);
    EXPECT_EQ(stack.count(), 0);
    controller.setType(DuplicationController::Mirror);
    EXPECT_TRUE(controller.isMirror());
    EXPECT_EQ(controller.duplicateCount(), 1u);
}

TEST_F(DuplicationControllerTest, ANullOrMistypedObjectFallsBackWithOneErrorPerRead)
{
    // The recorder and the handler are set up before the first read, so that the messages of that
    // read are captured.
    GlobalRecorder global;
    ScopedMessageHandler handler;
    const DuplicationController none { Object() };
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.type(), DuplicationController::None);
    EXPECT_EQ(none.radialAxis(), 0u);
    expectNear(none.color(), Float3(1, 0, 0));
    std::vector<Recorded> lines = global.recorder->taken();
    // Three lines for type, radialAxis and color: isValid() logs nothing, and each failed read
    // logs once.
    ASSERT_EQ(lines.size(), 3u);
    for (const Recorded& line : lines) {
        EXPECT_TRUE(line.message.contains("[DBG ERROR][Duplication presenter]")) << line.message.toStdString();
        EXPECT_TRUE(line.message.contains("Null object access")) << line.message.toStdString();
    }
    EXPECT_EQ(none.duplicateCount(), 0u);
    EXPECT_TRUE(none.duplicateMatrix().isIdentity());
    none.setType(DuplicationController::Mirror); // logged, nothing to change
    DataModifier modifier;
    none.setColor(modifier, 0, 0, 1);
    // taken() also empties the recorder. This call clears what the reads and writes since the last
    // one have logged, so the count below belongs to a single read.
    EXPECT_FALSE(global.recorder->taken().empty());

    // An object of another class reads as the fallback too.
    Object other = context.createObject("SettingsSampling");
    // The object is valid but lacks this member. The result is the fallback 0, not the 5 that a
    // symmetry object would give.
    EXPECT_EQ(DuplicationController(other).radialDuplicationCount(), 0u);
    lines = global.recorder->taken();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].message.contains("[DBG ERROR][Duplication presenter]"));
}

TEST(DuplicationControllerType, TravelsAsANamedMetatype)
{
    // A lookup by name finds a metatype only once it has been registered, so a controller is built
    // before the name is asked for.
    const DuplicationController controller { Object() };
    (void)controller;
    EXPECT_EQ(QMetaType::type("DuplicationController::Type"), qMetaTypeId<DuplicationController::Type>());
    const QVariant value = QVariant::fromValue(DuplicationController::Radial);
    EXPECT_EQ(value.value<DuplicationController::Type>(), DuplicationController::Radial);
}

} // namespace
} // namespace Qvx
