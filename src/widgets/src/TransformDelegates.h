/*
 * Declares the operations a matrix editor can offer, one class for each, behind a common interface
 * of title, form and apply. An editor can hold them as base pointers, show widget() under name()
 * and call apply to run the operation with the current parameters. The base class owns the form,
 * and the derived classes keep plain pointers to the fields they added. Those pointers stay valid
 * until the base destructor deletes the form.
 */
#pragma once

#include <QString>

// Declared and not included, as the header needs nothing but pointers to these classes.
class QDoubleSpinBox;
class QFormLayout;
class QWidget;

namespace Qvx {

class EigenMatrixController;
class Vector2fWidget;
class Vector3fWidget;

// One parametric operation of the matrix editor: a parameter form (the delegate owns it, also once a tab
// widget shows it) and, on apply, the controller slot it feeds with the form's values. The parameters persist
// across applications. GUI thread only.
class AbstractTransformDelegate
{
public:
    // Creates the empty form, ready for the rows of a derived class.
    AbstractTransformDelegate();
    // Virtual, so a delegate can be deleted through a base pointer.
    virtual ~AbstractTransformDelegate();
    // A copy would share the form and delete it a second time.
    AbstractTransformDelegate(const AbstractTransformDelegate&) = delete;
    AbstractTransformDelegate& operator=(const AbstractTransformDelegate&) = delete;

    // The tab title.
    virtual QString name() const = 0;
    // The controller must not be null: the delegates here call it unchecked. The delegate does not
    // keep the pointer.
    virtual void apply(EigenMatrixController* controller) = 0;
    // Lent, not handed over: the caller may place it in a container but must not delete it.
    QWidget* widget() const { return widget_; }

protected:
    // A spin box row (two decimals, step 1) from `minimum` to `maximum`.
    QDoubleSpinBox* addSpinBox(const QString& label, double minimum, double maximum);
    // Appends a row and returns its field, which belongs to the form; the caller keeps the pointer
    // for apply.
    Vector2fWidget* addVector2(const QString& label);
    Vector3fWidget* addVector3(const QString& label);

private:
    // Must stay declared before form_, which is constructed on it.
    QWidget* widget_;
    QFormLayout* form_;
};

class Translate2DTransformDelegate : public AbstractTransformDelegate
{
public:
    Translate2DTransformDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    // Read on each apply; needs no destructor here, because the form deletes it. The same holds
    // for the field pointers of the other delegates.
    Vector2fWidget* vector_;
};

class Rotate2DTransformDelegate : public AbstractTransformDelegate
{
public:
    Rotate2DTransformDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    // In degrees, 0 to 360.
    QDoubleSpinBox* angle_;
};

class Scale2DTransformDelegate : public AbstractTransformDelegate
{
public:
    Scale2DTransformDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    Vector2fWidget* value_;
};

class TranslateDelegate : public AbstractTransformDelegate
{
public:
    TranslateDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    Vector3fWidget* vector_;
};

class RotationTransformDelegate : public AbstractTransformDelegate
{
public:
    RotationTransformDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    // The members are initialised in this order, so the angle row stands above the axis row.
    QDoubleSpinBox* angle_;
    // Kept normalised by its widget; its initial value is the x axis.
    Vector3fWidget* axis_;
};

class ScaleTransformDelegate : public AbstractTransformDelegate
{
public:
    ScaleTransformDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    Vector3fWidget* vector_;
};

class LookAtTransformDelegate : public AbstractTransformDelegate
{
public:
    LookAtTransformDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    // Swapping these declarations would reorder the rows on screen.
    Vector3fWidget* eye_;
    Vector3fWidget* target_;
    Vector3fWidget* up_;
};

class PerspectiveProjectionDelegate : public AbstractTransformDelegate
{
public:
    PerspectiveProjectionDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    QDoubleSpinBox* fov_;
    QDoubleSpinBox* aspect_;
    // May be negative, as may the far plane: the box allows -200 to 200.
    QDoubleSpinBox* near_;
    QDoubleSpinBox* far_;
};

class OrthoProjectionDelegate : public AbstractTransformDelegate
{
public:
    OrthoProjectionDelegate();
    QString name() const override;
    void apply(EigenMatrixController* controller) override;

private:
    // Declared in row order, which differs from the argument order of the controller's ortho call.
    QDoubleSpinBox* left_;
    QDoubleSpinBox* right_;
    QDoubleSpinBox* top_;
    QDoubleSpinBox* bottom_;
    QDoubleSpinBox* near_;
    QDoubleSpinBox* far_;
};

} // namespace Qvx
