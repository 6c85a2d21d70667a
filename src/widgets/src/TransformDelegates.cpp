/*
 * Builds the parameter forms of the matrix operations and passes their contents to the controller.
 * The base constructor creates an empty form, and a derived class then adds its rows in its member
 * initialisers, which works because bases are built first. The returned field pointers are kept,
 * and apply reads them at the moment of the call, so there is no cached parameter to refresh. The
 * rows appear in the order the members are declared in the header, whatever the order of the
 * initialisers.
 */
#include "widgets/src/TransformDelegates.h"

#include "widgets/src/EigenMatrixController.h"
#include "widgets/src/VectorWidgets.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QWidget>

namespace Qvx {

namespace {

// Limit on both sides for the near and far planes and the edges of the orthographic box: -200 to
// 200.
constexpr double kPlaneRange = 200.0;

// Narrows to float; the box has already rounded its value to two decimals, so little is lost.
float valueOf(const QDoubleSpinBox* box)
{
    return float(box->value());
}

} // namespace

// The layout is built on the widget, so widget_ must come first, as it does in the header's
// declaration order.
AbstractTransformDelegate::AbstractTransformDelegate()
    : widget_(new QWidget)
    , form_(new QFormLayout(widget_))
{
}

// Takes the form and its fields along. A widget placed under a parent leaves that parent when
// deleted, so the delegate has to go before the parent does; a Qt parent deletes its children, and
// this would then be a second delete.
AbstractTransformDelegate::~AbstractTransformDelegate()
{
    delete widget_;
}

// The box starts at 0, Qt's initial value, which lies inside the ranges used in this file.
QDoubleSpinBox* AbstractTransformDelegate::addSpinBox(const QString& label, double minimum, double maximum)
{
    auto* box = new QDoubleSpinBox(widget_);
    box->setRange(minimum, maximum);
    form_->addRow(label, box);
    return box;
}

// The vector widget does its own editing; the form contributes the label and the row.
Vector2fWidget* AbstractTransformDelegate::addVector2(const QString& label)
{
    auto* vector = new Vector2fWidget(widget_);
    form_->addRow(label, vector);
    return vector;
}

Vector3fWidget* AbstractTransformDelegate::addVector3(const QString& label)
{
    auto* vector = new Vector3fWidget(widget_);
    form_->addRow(label, vector);
    return vector;
}

Translate2DTransformDelegate::Translate2DTransformDelegate()
    : vector_(addVector2(QStringLiteral("Vector")))
{
}

QString Translate2DTransformDelegate::name() const
{
    return QStringLiteral("Translate2D");
}

void Translate2DTransformDelegate::apply(EigenMatrixController* controller)
{
    controller->translate2D(vector_->value());
}

// One full turn in degrees. The angle is handed on in degrees, with no conversion to radians here.
Rotate2DTransformDelegate::Rotate2DTransformDelegate()
    : angle_(addSpinBox(QStringLiteral("Angle (degrees)"), 0.0, 360.0))
{
}

QString Rotate2DTransformDelegate::name() const
{
    return QStringLiteral("Rotate2D");
}

void Rotate2DTransformDelegate::apply(EigenMatrixController* controller)
{
    controller->rotate2D(valueOf(angle_));
}

Scale2DTransformDelegate::Scale2DTransformDelegate()
    : value_(addVector2(QStringLiteral("Value")))
{
}

QString Scale2DTransformDelegate::name() const
{
    return QStringLiteral("Scale2D");
}

void Scale2DTransformDelegate::apply(EigenMatrixController* controller)
{
    controller->scale2D(value_->value());
}

TranslateDelegate::TranslateDelegate()
    : vector_(addVector3(QStringLiteral("Vector")))
{
}

QString TranslateDelegate::name() const
{
    return QStringLiteral("Translate");
}

void TranslateDelegate::apply(EigenMatrixController* controller)
{
    controller->translate(vector_->value());
}

RotationTransformDelegate::RotationTransformDelegate()
    : angle_(addSpinBox(QStringLiteral("Angle (degrees)"), 0.0, 360.0))
    , axis_(addVector3(QStringLiteral("Axis")))
{
    // Starts on the x axis, which has unit length, before normalising is turned on; a zero vector
    // would have no direction to normalise.
    axis_->setValue(PaintData::Float3(1, 0, 0));
    axis_->setNormalized(true);
}

QString RotationTransformDelegate::name() const
{
    return QStringLiteral("Rotate");
}

void RotationTransformDelegate::apply(EigenMatrixController* controller)
{
    controller->rotate(valueOf(angle_), axis_->value());
}

ScaleTransformDelegate::ScaleTransformDelegate()
    : vector_(addVector3(QStringLiteral("Vector")))
{
}

QString ScaleTransformDelegate::name() const
{
    return QStringLiteral("Scale");
}

void ScaleTransformDelegate::apply(EigenMatrixController* controller)
{
    controller->scale(vector_->value());
}

// Three rows of the same type: the declaration order in the header decides which stands first,
// while apply passes them by name.
LookAtTransformDelegate::LookAtTransformDelegate()
    : eye_(addVector3(QStringLiteral("Eye")))
    , target_(addVector3(QStringLiteral("Target")))
    , up_(addVector3(QStringLiteral("Up")))
{
}

QString LookAtTransformDelegate::name() const
{
    return QStringLiteral("LookAt");
}

void LookAtTransformDelegate::apply(EigenMatrixController* controller)
{
    controller->lookAt(eye_->value(), target_->value(), up_->value());
}

// The boxes start at 0, so the user fills in the form before the projection means something.
PerspectiveProjectionDelegate::PerspectiveProjectionDelegate()
    : fov_(addSpinBox(QStringLiteral("Vertical FoV"), 0.0, 99.99))
    , aspect_(addSpinBox(QStringLiteral("Aspect ratio"), 0.0, 99.99))
    , near_(addSpinBox(QStringLiteral("Near"), -kPlaneRange, kPlaneRange))
    , far_(addSpinBox(QStringLiteral("Far"), -kPlaneRange, kPlaneRange))
{
}

QString PerspectiveProjectionDelegate::name() const
{
    return QStringLiteral("Perspective");
}

// The numbers go on as entered; near and far are not compared or swapped here.
void PerspectiveProjectionDelegate::apply(EigenMatrixController* controller)
{
    controller->perspective(valueOf(fov_), valueOf(aspect_), valueOf(near_), valueOf(far_));
}

OrthoProjectionDelegate::OrthoProjectionDelegate()
    : left_(addSpinBox(QStringLiteral("Left"), -kPlaneRange, kPlaneRange))
    , right_(addSpinBox(QStringLiteral("Right"), -kPlaneRange, kPlaneRange))
    , top_(addSpinBox(QStringLiteral("Top"), -kPlaneRange, kPlaneRange))
    , bottom_(addSpinBox(QStringLiteral("Bottom"), -kPlaneRange, kPlaneRange))
    , near_(addSpinBox(QStringLiteral("Near"), -kPlaneRange, kPlaneRange))
    , far_(addSpinBox(QStringLiteral("Far"), -kPlaneRange, kPlaneRange))
{
}

QString OrthoProjectionDelegate::name() const
{
    return QStringLiteral("Orthographic");
}

void OrthoProjectionDelegate::apply(EigenMatrixController* controller)
{
    // The controller takes left, top, right, bottom, whereas the form lists left, right, top,
    // bottom. The arguments have the same type, so the compiler would not notice a mix-up.
    controller->ortho(valueOf(left_), valueOf(top_), valueOf(right_), valueOf(bottom_), valueOf(near_), valueOf(far_));
}

} // namespace Qvx
