#pragma once

#include "data/src/DataType.h"
#include "data/src/Object.h"

#include <QMetaType>

namespace Qvx {

class DataModifier;

// The one access path to a project's symmetry settings (a "SettingsSymmetry" object of the viewer settings):
// typed getters and setters and the geometry derived from them. A value over one document object: copies share
// it. A failed read or write is logged on "Duplication presenter" and the getter answers its fallback; a null
// settings object thus reads as no symmetry. Main thread only, like the document.
class DuplicationController
{
public:
    enum Type : uint32_t
    {
        None = 0,
        Mirror = 1,
        Radial = 2
    };

    explicit DuplicationController(Object settings);

    bool isValid() const;
    Type type() const;
    bool isMirror() const;
    bool isRadial() const;
    unsigned mirrorAxis() const;
    PaintData::Float3 mirrorOffsets() const;
    unsigned radialAxis() const;
    PaintData::Float3 radialPoint() const;
    unsigned radialDuplicationCount() const;
    float radialAngleSpan() const;
    PaintData::Float3 color() const;

    // Through the caller's modifier, which opens the macro and chooses the undo stack.
    void setMirrorAxis(DataModifier& modifier, unsigned axis) const;
    void setMirrorOffsets(DataModifier& modifier, float x, float y, float z) const;
    void setRadialAxis(DataModifier& modifier, unsigned axis) const;
    void setRadialPoint(DataModifier& modifier, float x, float y, float z) const;
    void setRadialDuplicationCount(DataModifier& modifier, unsigned count) const;
    void setRadialAngleSpan(DataModifier& modifier, float radians) const;
    void setColor(DataModifier& modifier, float r, float g, float b) const;
    // Its own edit "Duplication mode change", applied at once and kept out of every undo stack.
    void setType(Type type) const;

    // 1 for a mirror, the radial count for radial symmetry, 0 otherwise.
    unsigned duplicateCount() const;
    // The transform of one symmetry step; the identity without symmetry or with no radial copies.
    PaintData::Matrix4 duplicateMatrix() const;
    PaintData::Float3 mirrorNormal() const;
    PaintData::Float3 mirrorPlanePoint() const;
    // (n, -n·p): the plane n·x + w = 0.
    PaintData::Float4 mirrorPlane() const;
    // Columns: the plane's local X and Y, its normal, and its point.
    PaintData::Matrix4 mirrorPlaneFrame() const;
    PaintData::Float3 radialAxisVector() const;

    // The unit vector of axis 0, 1 or 2; zero for any other value.
    static PaintData::Float3 axisVector(unsigned axis);

private:
    Object settings_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::DuplicationController::Type)
