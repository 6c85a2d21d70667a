// The matrix controller against glm's transforms (and an inverse known exactly), the transform delegates'
// forms, and the vector fields they use.

#include "data/src/DataValueMetaTypes.h"
#include "widgets/src/EigenMatrixController.h"
#include "widgets/src/TransformDelegates.h"
#include "widgets/src/VectorWidgets.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_transform_2d.hpp>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using PaintData::Float2;
using PaintData::Float3;

// Copies element by element through each library's own indexing, so the result does not depend on
// how either one stores its matrix.
template <int N> Eigen::MatrixXf fromGlm(const glm::mat<N, N, float, glm::defaultp>& m)
{
    Eigen::MatrixXf out(N, N);
    for (int c = 0; c < N; ++c)
        for (int r = 0; r < N; ++r)
            out(r, c) = m[c][r]; // glm indexes column first
    return out;
}

// N cannot be deduced from a dynamically sized matrix, so callers have to name it. The matrix must
// have at least N rows and N columns, because the loop does not check.
template <int N> glm::mat<N, N, float, glm::defaultp> toGlm(const Eigen::MatrixXf& m)
{
    glm::mat<N, N, float, glm::defaultp> out(1.0f);
    for (int c = 0; c < N; ++c)
        for (int r = 0; r < N; ++r)
            out[c][r] = m(r, c);
    return out;
}

// Relative to the element's size, absolute below 1.
void expectNear(const Eigen::MatrixXf& actual, const Eigen::MatrixXf& expected, const std::string& what)
{
    // The flat loop below needs equal shapes. A failed ASSERT leaves this helper only, not the
    // test that called it, so the remaining cases still run; the text in what tells which case
    // failed.
    ASSERT_EQ(actual.rows(), expected.rows()) << what;
    ASSERT_EQ(actual.cols(), expected.cols()) << what;
    // An expected 40 may be off by 4e-5, an expected 0.5 by 1e-6. A NaN in the actual matrix fails
    // too, since it does not compare as less or equal. The index printed runs down the columns:
    // element 5 of a 4x4 matrix is row 1, column 1.
    for (Eigen::Index i = 0; i < actual.size(); ++i)
        EXPECT_LE(std::abs(actual.data()[i] - expected.data()[i]), 1e-6f * std::max(1.0f, std::abs(expected.data()[i])))
            << what << " element " << i << ": " << actual.data()[i] << " vs " << expected.data()[i];
}

// A start matrix without symmetries, so that a product on the wrong side shows.
Eigen::MatrixXf start(int n)
{
    // Values cycle through -0.5 to 0.5 in steps of 0.25, and every (n + 1)th element, which is the
    // diagonal, gets 2 more. For n = 3, element 0 is 1.5, element 1 is -0.25 and element 4 is 0.5
    // + 2 = 2.5. All of them are exact in a float.
    Eigen::MatrixXf m(n, n);
    for (int i = 0; i < n * n; ++i)
        m.data()[i] = 0.25f * float(i % 5) - 0.5f + (i % (n + 1) == 0 ? 2.0f : 0.0f);
    return m;
}

// One row of the comparison table: apply runs an operation on the controller, expected computes
// the same result with glm from a copy of the start matrix. The size must agree with the N that
// the expected function passes to toGlm and fromGlm.
struct GlmCase
{
    const char* name;
    int size;
    std::function<void(EigenMatrixController&)> apply;
    // The expected matrix from the start matrix.
    std::function<Eigen::MatrixXf(const Eigen::MatrixXf&)> expected;
};

TEST(EigenMatrixController, AgreesWithGlm)
{
    // The controller's rotations take degrees and glm's take radians, hence the factor pi / 180
    // wherever an angle is handed to glm.
    const float radians90 = 90.0f * 0.017453292f;
    // Two kinds of operation are covered. Translations, rotations and scales multiply onto the
    // right of the existing matrix, as glm does, so their expected value uses m. Perspective,
    // ortho and lookAt replace the matrix, so theirs ignore it. A new case has to pick the right
    // kind.
    const GlmCase cases[] = {
        { "translate2D", 3, [](auto& c) { c.translate2D(Float2(2, -3)); },
            [](const auto& m) { return fromGlm<3>(glm::translate(toGlm<3>(m), glm::vec2(2, -3))); } },
        { "rotate2D", 3, [](auto& c) { c.rotate2D(90); },
            [&](const auto& m) { return fromGlm<3>(glm::rotate(toGlm<3>(m), radians90)); } },
        { "rotate2D 33", 3, [](auto& c) { c.rotate2D(33); },
            [](const auto& m) { return fromGlm<3>(glm::rotate(toGlm<3>(m), 33.0f * 0.017453292f)); } },
        { "scale2D", 3, [](auto& c) { c.scale2D(Float2(2, 0.5f)); },
            [](const auto& m) { return fromGlm<3>(glm::scale(toGlm<3>(m), glm::vec2(2, 0.5f))); } },
        { "translate", 4, [](auto& c) { c.translate(Float3(1, 2, 3)); },
            [](const auto& m) { return fromGlm<4>(glm::translate(toGlm<4>(m), glm::vec3(1, 2, 3))); } },
        { "rotate", 4, [](auto& c) { c.rotate(40, Float3(0.6f, 0, 0.8f)); },
            [](const auto& m) {
                // The axis has unit length (0.36 + 0.64 = 1). glm normalises the axis and the
                // controller does not, so the two agree only for a unit axis.
                return fromGlm<4>(glm::rotate(toGlm<4>(m), 40.0f * 0.017453292f, glm::vec3(0.6f, 0, 0.8f)));
            } },
        { "scale", 4, [](auto& c) { c.scale(Float3(2, 3, -1)); },
            [](const auto& m) { return fromGlm<4>(glm::scale(toGlm<4>(m), glm::vec3(2, 3, -1))); } },
        { "perspective", 4, [](auto& c) { c.perspective(1.2f, 1.5f, 0.5f, 40); },
            [](const auto&) { return fromGlm<4>(glm::perspective(1.2f, 1.5f, 0.5f, 40.0f)); } },
        // glm takes left, right, bottom, top.
        { "ortho", 4, [](auto& c) { c.ortho(-2, 3, 4, -1, 0.5f, 10); },
            [](const auto&) { return fromGlm<4>(glm::ortho(-2.0f, 4.0f, -1.0f, 3.0f, 0.5f, 10.0f)); } },
        { "ortho symmetric", 4, [](auto& c) { c.ortho(-2, 3, 2, -3, 1, 5); },
            [](const auto&) { return fromGlm<4>(glm::ortho(-2.0f, 2.0f, -3.0f, 3.0f, 1.0f, 5.0f)); } },
        { "lookAt", 4, [](auto& c) { c.lookAt(Float3(1, 2, 5), Float3(0, 0.5f, -1), Float3(0, 1, 0.2f)); },
            [](const auto&) {
                // The up vector is neither of unit length nor perpendicular to the viewing
                // direction, so the controller has to derive an orthonormal frame from it as glm
                // does.
                return fromGlm<4>(glm::lookAt(glm::vec3(1, 2, 5), glm::vec3(0, 0.5f, -1), glm::vec3(0, 1, 0.2f)));
            } },
    };
    for (const GlmCase& c : cases) {
        Eigen::MatrixXf m = start(c.size);
        // The controller writes through the pointer into m, so the start values are copied before
        // the operation for use in the expected result.
        const Eigen::MatrixXf before = m;
        EigenMatrixController controller(&m);
        QSignalSpy applied(&controller, &EigenMatrixController::actionApplied);
        c.apply(controller);
        expectNear(m, c.expected(before), c.name);
        EXPECT_EQ(applied.count(), 1) << c.name;
    }
}

// Results fixed by number instead of by glm. One controller and one spy serve all the steps, while
// m is assigned new contents and even new shapes in between; the controller's pointer stays good
// because m itself remains the same object.
TEST(EigenMatrixController, CasesOfItsOwn)
{
    Eigen::MatrixXf m = Eigen::MatrixXf::Identity(3, 3);
    EigenMatrixController controller(&m);
    QSignalSpy applied(&controller, &EigenMatrixController::actionApplied);

    controller.translate2D(Float2(2, 3));
    controller.rotate2D(90);
    // Rotating after translating leaves the last column at (2, 3, 1), because the rotation is
    // multiplied on the right. On the left it would have turned the offset into (-3, 2).
    EXPECT_EQ(m.col(2), Eigen::Vector3f(2, 3, 1));
    // cos of 90 degrees in floats is not 0.
    EXPECT_FLOAT_EQ(m(0, 0), -4.371139e-8f);
    EXPECT_FLOAT_EQ(m(1, 1), -4.371139e-8f);
    EXPECT_EQ(m(0, 1), -1.0f);
    EXPECT_EQ(m(1, 0), 1.0f);

    m = Eigen::MatrixXf::Constant(2, 3, 7);
    // Resetting keeps the 2x3 shape and puts ones on the diagonal, so it also works for a matrix
    // that is not square.
    controller.reset();
    EXPECT_EQ(m, (Eigen::MatrixXf(2, 3) << 1, 0, 0, 0, 1, 0).finished());
    // The controller itself accepts a shape that is not square and resizes the matrix to 3x2; it
    // is the dialog that hides the tool bar for such shapes.
    controller.transpose();
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.cols(), 2);

    m = Eigen::MatrixXf::Identity(4, 4);
    controller.translate(Float3(1, 2, 3));
    controller.scale(Float3(2, 2, 2));
    EXPECT_EQ(m.diagonal(), Eigen::Vector4f(2, 2, 2, 1));
    // The scale does not touch the earlier offset. Multiplied on the left it would have doubled
    // the last column to (2, 4, 6, 1).
    EXPECT_EQ(m.col(3), Eigen::Vector4f(1, 2, 3, 1));

    // The axis is not normalised: twice the unit axis scales the rotation's block.
    m = Eigen::MatrixXf::Identity(4, 4);
    controller.rotate(180, Float3(0, 0, 2));
    EXPECT_NEAR(m(0, 0), -1.0f, 1e-6f);
    // The element is cos + z * z * (1 - cos). With cos = -1 and z = 2 that is -1 + 4 * 2 = 7,
    // where a unit axis would give 1.
    EXPECT_NEAR(m(2, 2), 4.0f * 2.0f - 1.0f, 1e-5f);

    m = Eigen::MatrixXf::Identity(4, 4);
    // The arguments are left -1, top 1, right 1, bottom -1, near 0 and far 2. Depth is scaled by
    // -2 / (2 - 0) = -1 and shifted by -(2 + 0) / (2 - 0) = -1; x and y stay as they are.
    controller.ortho(-1, 1, 1, -1, 0, 2);
    EXPECT_EQ(m.diagonal(), Eigen::Vector4f(1, 1, -1, 1));
    EXPECT_EQ(m.col(3), Eigen::Vector4f(0, 0, -1, 1));

    // The eye looks down the z axis from 5 units away, so the view is a plain shift by -5. The
    // ortho matrix is still in m at this point and must be replaced, not multiplied.
    controller.lookAt(Float3(0, 0, 5), Float3(0, 0, 0), Float3(0, 1, 0));
    Eigen::MatrixXf view = Eigen::MatrixXf::Identity(4, 4);
    view(2, 3) = -5;
    EXPECT_EQ(m, view);

    // An exact inverse: the matrix has a rational inverse in 44ths.
    m = (Eigen::MatrixXf(4, 4) << 2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 1, 0, 0, 1, 2).finished();
    // The determinant is 44, which makes every element of the inverse a whole number over 44. For
    // example, row 0 of the matrix times column 0 of the inverse is (2 * 21 + 1 * 2) / 44 = 1.
    controller.inverse();
    const Eigen::MatrixXf inverse
        = (Eigen::MatrixXf(4, 4) << 21, 2, -6, 3, -7, 14, 2, -1, 2, -4, 12, -6, -1, 2, -6, 25).finished() / 44.0f;
    expectNear(m, inverse, "inverse");

    // A singular matrix gives non-finite elements, unchecked.
    m = Eigen::MatrixXf::Zero(3, 3);
    controller.inverse();
    EXPECT_FALSE(m.allFinite());
    // One signal for each of the eleven controller calls above, including the inverse of the
    // singular matrix. Assigning to m directly emits nothing, and a step added to this test has to
    // raise the number.
    EXPECT_EQ(applied.count(), 11);
}

// Each delegate must report its tab name and label its form rows in the listed order. The rotation
// and ortho delegates are then examined by their positions 4 and 8 in the table, so a new entry
// belongs after them or the indices have to move.
TEST(TransformDelegates, OfferTheirNamedRowsAndApplyFromThem)
{
    // The unique_ptr makes a case movable but not copyable, so the table is a plain array walked
    // by reference.
    struct Case
    {
        std::unique_ptr<AbstractTransformDelegate> delegate;
        const char* name;
        QStringList rows;
    };
    Case cases[] = {
        { std::make_unique<Translate2DTransformDelegate>(), "Translate2D", { "Vector" } },
        { std::make_unique<Rotate2DTransformDelegate>(), "Rotate2D", { "Angle (degrees)" } },
        { std::make_unique<Scale2DTransformDelegate>(), "Scale2D", { "Value" } },
        { std::make_unique<TranslateDelegate>(), "Translate", { "Vector" } },
        { std::make_unique<RotationTransformDelegate>(), "Rotate", { "Angle (degrees)", "Axis" } },
        { std::make_unique<ScaleTransformDelegate>(), "Scale", { "Vector" } },
        { std::make_unique<LookAtTransformDelegate>(), "LookAt", { "Eye", "Target", "Up" } },
        { std::make_unique<PerspectiveProjectionDelegate>(), "Perspective",
            { "Vertical FoV", "Aspect ratio", "Near", "Far" } },
        { std::make_unique<OrthoProjectionDelegate>(), "Orthographic",
            { "Left", "Right", "Top", "Bottom", "Near", "Far" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.delegate->name(), c.name);
        auto* form = qobject_cast<QFormLayout*>(c.delegate->widget()->layout());
        ASSERT_NE(form, nullptr) << c.name;
        QStringList rows;
        // The label is dereferenced without a check, so every row needs a QLabel in its label
        // position.
        for (int r = 0; r < form->rowCount(); ++r)
            rows << qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget())->text();
        EXPECT_EQ(rows, c.rows) << c.name;
    }

    // The rotation axis starts at (1, 0, 0) in normalised mode; the angle spin box stops at 360.
    auto* rotation = cases[4].delegate->widget();
    auto* axis = rotation->findChild<Vector3fWidget*>();
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->value(), Float3(1, 0, 0));
    EXPECT_TRUE(axis->isNormalized());
    // The search also descends into the axis widget, so the result is expected to list the angle
    // field first.
    auto* angle = rotation->findChildren<QDoubleSpinBox*>().value(0);
    EXPECT_EQ(angle->maximum(), 360.0);
    EXPECT_EQ(angle->minimum(), 0.0);
    // Restricted to direct children so that just the form's own fields are listed, in row order;
    // the size is asserted before any of them is indexed.
    const auto planes
        = cases[8].delegate->widget()->findChildren<QDoubleSpinBox*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(planes.size(), 6);
    EXPECT_EQ(planes[0]->minimum(), -200.0);
    EXPECT_EQ(planes[0]->maximum(), 200.0);

    // The ortho form reads left, right, top, bottom into ortho's left, top, right, bottom.
    const double values[] = { -1, 1, 1, -1, 0, 2 };
    // In row order this is left -1, right 1, top 1, bottom -1, near 0 and far 2, the same volume
    // as in the direct ortho call of the test above, so the same diagonal and last column are
    // expected.
    for (int i = 0; i < 6; ++i)
        planes[i]->setValue(values[i]);
    Eigen::MatrixXf m = Eigen::MatrixXf::Identity(4, 4);
    EigenMatrixController controller(&m);
    cases[8].delegate->apply(&controller);
    EXPECT_EQ(m.diagonal(), Eigen::Vector4f(1, 1, -1, 1));
    EXPECT_EQ(m.col(3), Eigen::Vector4f(0, 0, -1, 1));
}

// A vector is written component by component, and each component that moves emits on its own.
// Receivers therefore see intermediate vectors, and a write that moves a single component emits
// once.
TEST(VectorWidgets, EmitPerComponentAndClampToTheirRange)
{
    Vector3fWidget vector;
    for (int i = 0; i < 3; ++i) {
        // Indexing the literal gives the axis letter, so component 1 has the prefix "Y " and shows
        // "Y 0.00".
        EXPECT_EQ(vector.component(i)->prefix(), QString("XYZ"[i]) + ' ');
        EXPECT_EQ(vector.component(i)->text(), QString("XYZ"[i]) + " 0.00");
    }
    QSignalSpy changed(&vector, &Vector3fWidget::valueChanged);
    vector.setValue(Float3(1, 2, 3));
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[0][0].value<Float3>(), Float3(1, 0, 0));
    EXPECT_EQ(changed[1][0].value<Float3>(), Float3(1, 2, 0));
    EXPECT_EQ(changed[2][0].value<Float3>(), Float3(1, 2, 3));
    vector.setValue(Float3(250, 2, 3));
    // 250 is limited to the upper bound of 200. Only x moves from its old value, so the count goes
    // from 3 to 4.
    EXPECT_EQ(vector.value(), Float3(200, 2, 3));
    EXPECT_EQ(changed.count(), 4);

    // The constructor limits its start value to the same range, so -300 becomes -200.
    Vector2fWidget flat(Float2(-300, 4.5f));
    EXPECT_EQ(flat.value(), Float2(-200, 4.5f));
    EXPECT_TRUE(flat.component(0)->prefix().isEmpty());
}

TEST(VectorWidgets, NormalisedModeNormalisesOnceThenLimitsToTheUnitRange)
{
    struct Case
    {
        // The expected value is taken after the limit to 0..1 and need not have unit length: (-3,
        // 0, 4) is divided by 5 to give (-0.6, 0, 0.8), and then x is raised to 0.
        Float3 start, normalised;
    };
    for (const Case& c :
        { Case { Float3(3, 0, 4), Float3(0.6f, 0, 0.8f) }, Case { Float3(-3, 0, 4), Float3(0, 0, 0.8f) },
            Case { Float3(-1, 0, 0), Float3(0, 0, 0) }, Case { Float3(0, 0, 0), Float3(0, 0, 0) } }) {
        Vector3fWidget vector(c.start);
        vector.setNormalized(true);
        EXPECT_EQ(vector.value(), c.normalised) << c.start.transpose();
        EXPECT_EQ(vector.component(2)->maximum(), 1.0);
        EXPECT_EQ(vector.component(0)->minimum(), 0.0);
        // The zero vector has no direction; dividing it by its length would give NaN, so it has to
        // stay zero.
        EXPECT_TRUE(vector.value().allFinite());
    }
    Vector3fWidget vector(Float3(3, 0, 4));
    vector.setNormalized(true);
    vector.setValue(Float3(1.5f, -0.5f, 0.25f));
    // Each component is limited by itself: 1.5 becomes 1, -0.5 becomes 0 and 0.25 stays.
    EXPECT_EQ(vector.value(), Float3(1, 0, 0.25f)); // not renormalised
    vector.setNormalized(false);
    // Leaving the mode widens the range to -200 again but does not bring back the numbers lost to
    // the limits.
    EXPECT_EQ(vector.value(), Float3(1, 0, 0.25f));
    EXPECT_EQ(vector.component(1)->minimum(), -200.0);
}

} // namespace
} // namespace Qvx::test
