// Transform3D and the functions on it: decompositions and world-axis scalings checked against numpy's own
// polar split (tests/data/decompose.py), exact comparison, the mirror cases of the viewport editors, and the
// matrix, rotation and screen-scale helpers.

#include "gizmo/src/Transform3D.h"

#include "NumpyDecompose.h"

#include <Eigen/Geometry>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <variant>
#include <vector>

namespace Qvx {
namespace {

Eigen::Matrix4f affine(const Eigen::Matrix3f& linear, const Eigen::Vector3f& translation)
{
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m.block<3, 3>(0, 0) = linear;
    m.block<3, 1>(0, 3) = translation;
    return m;
}

Eigen::Matrix3f turn(float angle, const Eigen::Vector3f& axis)
{
    return Eigen::AngleAxisf(angle, axis.normalized()).toRotationMatrix();
}

TEST(Transform3D, DecompositionsAndWorldScalingsAgreeWithNumpy)
{
    struct Case
    {
        Eigen::Matrix4f m;
        Eigen::Vector3f factors;
    };
    const Eigen::Vector3f t(1.f, -2.f, 0.5f);
    Eigen::Matrix3f shear = Eigen::Matrix3f::Identity();
    shear(0, 1) = 0.4f;
    const std::vector<Case> cases = {
        { affine(turn(0.7f, { 1, 2, 3 }) * Eigen::Vector3f(1.f, 2.f, 3.f).asDiagonal(), t), { 1.f, 1.f, 1.f } },
        { affine(turn(-1.2f, { 0, 1, 0 }) * Eigen::Vector3f(0.5f, 1.5f, 4.f).asDiagonal(), t), { 2.f, 1.f, 0.5f } },
        // A mirror: the decomposition keeps the rotation proper and moves the reflection into the scale.
        { affine(turn(0.3f, { 1, 0, 1 }) * Eigen::Vector3f(-1.f, 2.f, 3.f).asDiagonal(), t), { 1.f, -1.f, 1.f } },
        // Shear: only the diagonal of the symmetric factor is kept.
        { affine(turn(0.9f, { 0, 0, 1 }) * shear * Eigen::Vector3f(1.f, 2.f, 0.7f).asDiagonal(), t),
            { 0.f, 1.f, 1.f } },
        { affine(turn(2.5f, { 3, -1, 2 }) * Eigen::Vector3f(3.f, 0.25f, 1.f).asDiagonal(), t), { -1.f, 2.f, 3.f } },
    };
    QJsonArray request;
    for (const Case& c : cases)
        request.append(QJsonObject {
            { "m", GizmoTest::toJson(c.m.data(), 16) }, { "f", GizmoTest::toJson(c.factors.data(), 3) } });
    const auto result = GizmoTest::numpyDecompose(request);
    ASSERT_TRUE(std::holds_alternative<QJsonArray>(result)) << std::get<std::string>(result);
    const QJsonArray answers = std::get<QJsonArray>(result);
    ASSERT_EQ(answers.size(), int(cases.size()));

    auto expectSame = [](const Transform3D& value, const QJsonObject& expected, const Eigen::Vector3f& translation) {
        const QJsonArray rotation = expected.value("rotation").toArray();
        const QJsonArray scale = expected.value("scale").toArray();
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(value.rotation.data()[i], rotation[i].toDouble(), 2e-5) << "rotation entry " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(value.scale[i], scale[i].toDouble(), 2e-5) << "scale " << i;
        EXPECT_EQ(value.translation, translation);
        EXPECT_NEAR(value.rotation.determinant(), 1.f, 1e-5f);
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Transform3D decomposed(cases[i].m);
        expectSame(decomposed, answers[int(i)].toObject().value("decomposition").toObject(), t);
        expectSame(
            scaleInWorldAxes(decomposed, cases[i].factors), answers[int(i)].toObject().value("world").toObject(), t);
    }
}

TEST(Transform3D, SimpleMatricesDecomposeExactlyEnough)
{
    EXPECT_EQ(Transform3D(Eigen::Matrix4f::Identity()), Transform3D());
    const Transform3D doubled(affine(2.f * Eigen::Matrix3f::Identity(), Eigen::Vector3f::Zero()));
    EXPECT_TRUE(doubled.scale.isApprox(Eigen::Vector3f(2, 2, 2)));
    EXPECT_TRUE(doubled.rotation.isApprox(Eigen::Matrix3f::Identity()));
    // Round trip through the matrix.
    const Transform3D t(affine(turn(0.4f, { 1, 1, 0 }) * Eigen::Vector3f(1.f, 3.f, 2.f).asDiagonal(), { 4, 5, 6 }));
    EXPECT_TRUE(toMatrix(t).isApprox(
        affine(turn(0.4f, { 1, 1, 0 }) * Eigen::Vector3f(1.f, 3.f, 2.f).asDiagonal(), { 4, 5, 6 }), 1e-5f));
    EXPECT_TRUE(scaleInWorldAxes(t, Eigen::Vector3f::Ones()).rotation.isApprox(t.rotation, 1e-5f));
}

TEST(Transform3D, ComparesExactlyWithSignedZerosEqualAndNaNsNever)
{
    Transform3D a;
    Transform3D b;
    b.translation.x() = -0.f;
    EXPECT_TRUE(a == b);
    b.scale.y() = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(b == b) << "a NaN is unequal even to itself";
    Transform3D c;
    c.rotation(1, 2) = 1e-7f;
    EXPECT_NE(a, c);
}

TEST(Transform3D, MirrorsInWorldAxesKeepAProperRotation)
{
    // The editors' mirror of the identity: the reflection lands in one scale component, the rotation stays
    // proper, and the matrix is the mirror.
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        Eigen::Vector3f factors = Eigen::Vector3f::Ones();
        factors[axis] = -1.f;
        const Transform3D mirrored = scaleInWorldAxes(Transform3D(), factors);
        EXPECT_NEAR(mirrored.rotation.determinant(), 1.f, 1e-6f);
        EXPECT_NEAR(mirrored.scale.prod(), -1.f, 1e-6f);
        EXPECT_EQ(mirrored.scale.cwiseAbs(), Eigen::Vector3f::Ones());
        EXPECT_TRUE(toMatrix(mirrored).isApprox(affine(factors.asDiagonal(), Eigen::Vector3f::Zero()), 1e-6f));
    }
    // Eigen's split puts the reflection on its last (smallest) singular value: the third scale component,
    // with a half turn about y for a mirror in x and about x for a mirror in y.
    const struct
    {
        int axis;
        Eigen::Vector3f rotationDiagonal;
    } table[] = { { 0, { -1.f, 1.f, -1.f } }, { 1, { 1.f, -1.f, -1.f } }, { 2, { 1.f, 1.f, 1.f } } };
    for (const auto& row : table) {
        Eigen::Vector3f factors = Eigen::Vector3f::Ones();
        factors[row.axis] = -1.f;
        const Transform3D mirrored = scaleInWorldAxes(Transform3D(), factors);
        EXPECT_TRUE(mirrored.scale.isApprox(Eigen::Vector3f(1.f, 1.f, -1.f), 1e-6f)) << row.axis;
        EXPECT_TRUE(mirrored.rotation.isApprox(Eigen::Matrix3f(row.rotationDiagonal.asDiagonal()), 1e-6f))
            << row.axis << "\n"
            << mirrored.rotation;
    }
    // Factor 0: the scale along that axis goes to 0 and the rotation stays proper.
    const Transform3D flat = scaleInWorldAxes(Transform3D(), Eigen::Vector3f(1.f, 0.f, 1.f));
    EXPECT_NEAR(flat.scale.y(), 0.f, 1e-6f);
    EXPECT_NEAR(flat.rotation.determinant(), 1.f, 1e-6f);
}

TEST(Transform3D, RotatesAboutAWorldAxisOnTheLeftAndScalesWithTheDistance)
{
    Transform3D t;
    t.translation = Eigen::Vector3f(1, 2, 3);
    t.scale = Eigen::Vector3f(2, 2, 2);
    t.rotation = turn(float(M_PI / 2), { 1, 0, 0 });
    const Transform3D turned = rotateAboutAxis(t, Eigen::Vector3f::UnitZ(), float(M_PI / 2));
    EXPECT_TRUE(turned.rotation.isApprox(turn(float(M_PI / 2), { 0, 0, 1 }) * t.rotation, 1e-6f));
    EXPECT_EQ(turned.translation, t.translation);
    EXPECT_EQ(turned.scale, t.scale);
    EXPECT_TRUE((turned.rotation * Eigen::Vector3f::UnitX()).isApprox(Eigen::Vector3f::UnitY(), 1e-6f));

    EXPECT_EQ(screenScale(1.f, Eigen::Vector3f(1, 1, 1), Eigen::Vector3f(1, 1, 1)), 0.f);
    EXPECT_NEAR(screenScale(float(M_PI / 2), Eigen::Vector3f(0, 0, 2), Eigen::Vector3f::Zero()), 4.f, 1e-5f);
}

} // namespace
} // namespace Qvx
