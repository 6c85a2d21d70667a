/*
 * Reads and writes one duplication settings object and derives the geometry of its copies: a
 * mirror plane or a rotation step. The getters read the settings anew on every call, so a change
 * made elsewhere shows at once. A failed read is logged and gives a fallback, so the geometry
 * methods need no error handling of their own. Most setters write through the caller's
 * DataModifier, while setType() makes its own. Axis numbers 0, 1 and 2 mean x, y and z;
 * axisVector() gives a zero vector for higher ones, which the matrix code has to allow for.
 */
#include "paintedition/src/DuplicationController.h"

#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"

#include <Eigen/Geometry>
#include <QCoreApplication>
#include <cmath>

namespace Qvx {

namespace {

const char* const kChannel = "Duplication presenter";

void registerTypeOnce()
{
    // The static local makes the registration run once, however many controllers are created. Qt
    // needs it to carry the type by name, as in queued signals.
    static const int id = qRegisterMetaType<DuplicationController::Type>("DuplicationController::Type");
    (void)id;
}

} // namespace

DuplicationController::DuplicationController(Object settings)
    : settings_(std::move(settings))
{
    registerTypeOnce();
}

bool DuplicationController::isValid() const
{
    return settings_.isValid();
}

DuplicationController::Type DuplicationController::type() const
{
    // The stored number is cast unchecked. One that is neither Mirror nor Radial leads to no
    // copies in duplicateCount() and to the identity in duplicateMatrix().
    return Type(QVX_READ_OR(kChannel, 0u, settings_.getPrimitive("type").uint32Value()));
}

bool DuplicationController::isMirror() const
{
    return type() == Mirror;
}

bool DuplicationController::isRadial() const
{
    return type() == Radial;
}

unsigned DuplicationController::mirrorAxis() const
{
    return QVX_READ_OR(kChannel, 0u, settings_.getPrimitive("mirrorAxis").uint32Value());
}

PaintData::Float3 DuplicationController::mirrorOffsets() const
{
    return QVX_READ_OR(
        kChannel, PaintData::Float3(0.f, 0.f, 0.f), settings_.getPrimitive("mirrorOffsets").float3Value());
}

unsigned DuplicationController::radialAxis() const
{
    return QVX_READ_OR(kChannel, 0u, settings_.getPrimitive("radialAxis").uint32Value());
}

PaintData::Float3 DuplicationController::radialPoint() const
{
    return QVX_READ_OR(kChannel, PaintData::Float3(0.f, 0.f, 0.f), settings_.getPrimitive("radialPoint").float3Value());
}

unsigned DuplicationController::radialDuplicationCount() const
{
    return QVX_READ_OR(kChannel, 0u, settings_.getPrimitive("radialDuplicationCount").uint32Value());
}

float DuplicationController::radialAngleSpan() const
{
    return QVX_READ_OR(kChannel, 0.f, settings_.getPrimitive("radialAngleSpan").floatValue());
}

PaintData::Float3 DuplicationController::color() const
{
    return QVX_READ_OR(kChannel, PaintData::Float3(1.f, 0.f, 0.f), settings_.getPrimitive("color").float3Value());
}

void DuplicationController::setMirrorAxis(DataModifier& modifier, unsigned axis) const
{
    // The method can be const because settings_ is only a handle and the data behind it is what
    // changes. As in the other setters, a failure is logged and does not reach the caller.
    QVX_RUN_LOGGED(kChannel, modifier.setPrimitive(settings_, "mirrorAxis", Primitive(uint32_t(axis))));
}

void DuplicationController::setMirrorOffsets(DataModifier& modifier, float x, float y, float z) const
{
    QVX_RUN_LOGGED(kChannel, modifier.setPrimitive(settings_, "mirrorOffsets", Primitive(PaintData::Float3(x, y, z))));
}

void DuplicationController::setRadialAxis(DataModifier& modifier, unsigned axis) const
{
    QVX_RUN_LOGGED(kChannel, modifier.setPrimitive(settings_, "radialAxis", Primitive(uint32_t(axis))));
}

void DuplicationController::setRadialPoint(DataModifier& modifier, float x, float y, float z) const
{
    QVX_RUN_LOGGED(kChannel, modifier.setPrimitive(settings_, "radialPoint", Primitive(PaintData::Float3(x, y, z))));
}

void DuplicationController::setRadialDuplicationCount(DataModifier& modifier, unsigned count) const
{
    QVX_RUN_LOGGED(kChannel, modifier.setPrimitive(settings_, "radialDuplicationCount", Primitive(uint32_t(count))));
}

void DuplicationController::setRadialAngleSpan(DataModifier& modifier, float radians) const
{
    QVX_RUN_LOGGED(kChannel, modifier.setPrimitive(settings_, "radialAngleSpan", Primitive(radians)));
}

void DuplicationController::setColor(DataModifier& modifier, float r, float g, float b) const
{
    QVX_RUN_LOGGED(kChannel, modifier.setPrimitive(settings_, "color", Primitive(PaintData::Float3(r, g, b))));
}

void DuplicationController::setType(Type type) const
{
    DataModifier modifier; // no undo stack: the change applies at once and is not undoable
    const bool done = QVX_RUN_LOGGED(kChannel, {
        modifier.startMacro(QCoreApplication::translate("DuplicationController", "Duplication mode change"));
        modifier.setPrimitive(settings_, "type", Primitive(uint32_t(type)));
    });
    // The macro is closed only when both calls succeeded. startMacro() may itself be what failed,
    // so the depth is checked before aborting, and only a macro that was opened is aborted.
    if (done)
        modifier.endMacro();
    else if (modifier.macroDepth() > 0)
        modifier.abortMacro();
}

unsigned DuplicationController::duplicateCount() const
{
    switch (type()) {
    case Mirror:
        return 1;
    case Radial:
        return radialDuplicationCount();
    default:
        return 0;
    }
}

// Gives the reflection for a mirror, or the rotation by one step for radial copies; other types
// give the identity.
PaintData::Matrix4 DuplicationController::duplicateMatrix() const
{
    PaintData::Matrix4 result = PaintData::Matrix4::Identity();
    const Type mode = type();
    if (mode == Mirror) {
        const unsigned axis = mirrorAxis();
        const PaintData::Float3 n = axisVector(axis);
        // The test keeps an axis above 2 from indexing past the three offsets. The normal is zero
        // in that case, so the reflection below becomes the identity.
        const float d = axis < 3 ? mirrorOffsets()[axis] : 0.f;
        result.topLeftCorner<3, 3>() = Eigen::Matrix3f::Identity() - 2.f * n * n.transpose();
        // Moves the reflection from the origin to the plane at distance d. For axis 0 and offset
        // 3, a point at x = 5 goes to -5 + 6 = 1, and both lie 2 away from the plane.
        result.topRightCorner<3, 1>() = 2.f * d * n;
    } else if (mode == Radial) {
        const unsigned count = radialDuplicationCount();
        // Also keeps the angle below from being divided by zero.
        if (count == 0)
            return result; // no copies: nothing consumes the step
        const unsigned axis = radialAxis();
        const PaintData::Float3 n = axisVector(axis);
        PaintData::Float3 centre = radialPoint();
        // A shift along the rotation axis does not change the rotation, so that part of the centre
        // is dropped and the translation along the axis stays exactly zero.
        if (axis < 3)
            centre[axis] = 0.f;
        // A span of 2π with a count of 4 gives a quarter turn per step.
        const float theta = radialAngleSpan() / float(count);
        // AngleAxisf needs a unit axis, so the zero vector of an axis above 2 is caught here. The
        // identity also makes the translation below zero.
        const Eigen::Matrix3f rotation
            = n.isZero() ? Eigen::Matrix3f::Identity() : Eigen::AngleAxisf(theta, n).toRotationMatrix();
        result.topLeftCorner<3, 3>() = rotation;
        // This translation keeps the centre in place. For a quarter turn about z and centre (1, 0,
        // 0), the rotated centre is (0, 1, 0) and the translation (1, -1, 0), which add up to (1,
        // 0, 0) again.
        result.topRightCorner<3, 1>() = centre - rotation * centre;
    }
    return result;
}

PaintData::Float3 DuplicationController::mirrorNormal() const
{
    return axisVector(mirrorAxis());
}

PaintData::Float3 DuplicationController::mirrorPlanePoint() const
{
    const PaintData::Float3 n = mirrorNormal();
    const PaintData::Float3 a = n.cwiseAbs();
    int k = 0;
    // Finds the largest component of the normal, which for a unit axis is the axis itself: (0, 1,
    // 0) fails the z test, passes the y test and gives 1. A zero normal fails both tests and
    // leaves k at 0.
    if (a.z() > a.x() && a.z() > a.y())
        k = 2;
    else if (a.y() > a.x())
        k = 1;
    PaintData::Float3 point(0.f, 0.f, 0.f);
    point[k] = mirrorOffsets()[k];
    return point;
}

PaintData::Float4 DuplicationController::mirrorPlane() const
{
    const PaintData::Float3 n = mirrorNormal();
    const PaintData::Float3 p = mirrorPlanePoint();
    // Plane coefficients, so that a point q lies on the plane when n · q + w = 0. Axis 1 with
    // offset 2 gives (0, 1, 0, -2).
    return PaintData::Float4(n.x(), n.y(), n.z(), -n.dot(p));
}

PaintData::Matrix4 DuplicationController::mirrorPlaneFrame() const
{
    const unsigned axis = mirrorAxis();
    // The modulo picks the next axis in the cycle, so the index stays below 3 and u is never zero.
    // For axis 0 the columns are y, z and x, which form a right-handed frame with the normal as
    // its third axis.
    const PaintData::Float3 u = axisVector((axis + 1) % 3).normalized();
    const PaintData::Float3 n = axisVector(axis);
    PaintData::Matrix4 frame = PaintData::Matrix4::Zero();
    frame.block<3, 1>(0, 0) = u;
    frame.block<3, 1>(0, 1) = n.cross(u);
    frame.block<3, 1>(0, 2) = n.normalized();
    frame.block<3, 1>(0, 3) = mirrorPlanePoint();
    // The matrix starts as zero, so this completes the bottom row (0, 0, 0, 1) of an affine
    // transform.
    frame(3, 3) = 1.f;
    return frame;
}

PaintData::Float3 DuplicationController::radialAxisVector() const
{
    return axisVector(radialAxis());
}

PaintData::Float3 DuplicationController::axisVector(unsigned axis)
{
    PaintData::Float3 v(0.f, 0.f, 0.f);
    // An axis above 2 gives the zero vector instead of an access out of range.
    if (axis < 3)
        v[axis] = 1.f;
    return v;
}

} // namespace Qvx
