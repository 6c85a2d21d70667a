#pragma once

// The symmetry editor's tool bar: the on/off button (the "SYMMETRY" shortcut), a pop-up with a mirror page and
// a radial page of settings and display options, and the manipulator switch. It holds no document data: every
// gesture becomes one of its signals, and the editor pushes the document's values back through the setters; a
// setter that changes a widget makes that widget report, so its signal follows. Starts hidden; the editor
// decides when it shows. GUI thread only.

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"
#include "paintedition/src/DuplicationController.h"
#include "viewporteditors/src/DuplicationPreview.h"

#include <QFrame>
#include <cstdint>
#include <memory>

class QAction;
class QAbstractButton;
class QCheckBox;
class QMenu;
class QToolButton;

namespace Qvx {

class ColorButton;
class RadialSymmetryPreviewWidget;
class Slider;

class SymmetryToolbar : public QFrame
{
    Q_OBJECT

public:
    enum Axis : std::uint32_t
    {
        X = 0,
        Y = 1,
        Z = 2
    };

    explicit SymmetryToolbar(QWidget* parent = nullptr);
    ~SymmetryToolbar() override;

    void setSymmetryMode(int type);
    int symmetryMode() const;
    void setManipulatorVisible(bool visible);
    bool isManipulatorVisible() const;
    void setManipulatorSize(float size);
    void setMirrorAxis(Axis axis);
    void setMirrorOffsets(PaintData::Float3 offsets);
    void setRadialAxis(Axis axis);
    void setRadialPoint(PaintData::Float3 point);
    void setRadialDuplicationCount(unsigned count);
    void setFeedbackColor(PaintData::Float3 color);
    bool isMirrorPlaneVisible() const;
    bool isMirrorPlaneIntersectionVisible() const;
    bool isRadialAxisVisible() const;
    bool isRadialAxisIntersectionVisible() const;

    // Its parts, for the editor's tests and the shortcut settings.
    QAction* enableAction() const;
    QAction* manipulatorAction() const;
    QToolButton* settingsButton() const;
    QMenu* settingsMenu() const;
    QAbstractButton* modeButton(int type) const;
    // Page 1 mirror, 2 radial.
    QAbstractButton* axisButton(int page, Axis axis) const;
    Slider* positionSlider(int page, Axis axis) const;
    Slider* countSlider() const;
    Slider* angleSpanSlider() const;
    Slider* manipulatorSizeSlider(int page) const;
    ColorButton* colorButton(int page) const;
    QCheckBox* guideBox(int page) const;
    QCheckBox* intersectionBox(int page) const;
    QCheckBox* showCursorBox(int page) const;
    QCheckBox* hideWhilePaintingBox(int page) const;
    QAction* resetAction(int page) const;
    RadialSymmetryPreviewWidget* radialPreview() const;

public slots:
    void setRadialAngleSpan(double radians);

signals:
    void symmetryModeChanged(Qvx::DuplicationController::Type type);
    void cursorModeChanged(Qvx::DuplicationPreviewMode mode);
    void feedbackColorChanged(Qvx::PaintData::Float3 color);
    void manipulatorChanged(bool show);
    void manipulatorSizeChanged(float size);
    void mirrorAxisChanged(Qvx::SymmetryToolbar::Axis a);
    void mirrorOffsetChanged(float offset);
    void mirrorResetTriggered();
    void mirrorPlaneChanged(bool show);
    void mirrorPlaneIntersectionChanged(bool show);
    void radialAxisChanged(Qvx::SymmetryToolbar::Axis a);
    void radialPositionChanged(Qvx::PaintData::Float3 pos);
    void radialResetTriggered();
    void radialCountChanged(int count);
    void radialAngleSpanChanged(float angle);
    void radialAxisPreviewChanged(bool show);
    void radialAxisIntersectionChanged(bool show);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::SymmetryToolbar::Axis)
Q_DECLARE_METATYPE(Qvx::DuplicationPreviewMode)
