#pragma once

#include "widgets/src/Rotation.h"

#include <QFrame>
#include <memory>

namespace Qvx {

// An angle dial: a round face with ticks, a hand at the current rotation and an arrow showing which way
// positive angles turn. Clicking or dragging on the face turns it by whole degrees (Shift snaps to the big
// snap, Control to the fine snap); the keys step, snap, add or remove a turn and reset. A drag may carry the
// rotation past a turn; the release folds it back into the turn the press began in. While clamped, every
// rotation is held to min..max. GUI thread only.
class TrigonometricCircleWidget : public QFrame
{
    Q_OBJECT

public:
    enum Action
    {
        NoAction = 0,
        StepUp = 1,
        StepDown = 2,
        FineSnapUp = 3,
        FineSnapDown = 4,
        BigSnapUp = 5,
        BigSnapDown = 6,
        TurnUp = 7,
        TurnDown = 8,
        ResetAction = 9,
    };
    Q_ENUM(Action)

    explicit TrigonometricCircleWidget(QWidget* parent = nullptr);
    ~TrigonometricCircleWidget() override;

    Rotation rotation() const;
    Rotation min() const;
    Rotation max() const;
    bool isClamped() const;
    Rotation fineSnap() const;
    Rotation bigSnap() const;
    double originPositionAngleInDeg() const;
    Rotation::DirectionType positiveRotationDirection() const;

    // The side of the dial square in a rectangle of the given size: the smaller side less the tick and label
    // margins, never negative.
    static double dialDiameter(const QFont& font, const QRect& rect);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rotationChanged(Rotation oldValue, Rotation newValue);
    void actionTriggered(Action action);
    void fineSnapChanged(Rotation oldValue, Rotation newValue);
    void bigSnapChanged(Rotation oldValue, Rotation newValue);
    void originPositionAngleChanged(double oldValue, double newValue);
    void positiveRotationDirectionChanged(Rotation::DirectionType oldValue, Rotation::DirectionType newValue);
    void mousePressed();
    void mouseReleased();
    void editingFinished();

public slots:
    void setRotation(Rotation rotation);
    void setMin(Rotation rotation);
    void setMax(Rotation rotation);
    void setClamped(bool clamped);
    void setFineSnap(Rotation rotation);
    void setBigSnap(Rotation rotation);
    void setOriginPositionAngleInDeg(double originPositionAngleInDeg);
    void setPositiveRotationDirection(Rotation::DirectionType rotationDirection);
    void triggerAction(Action action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::TrigonometricCircleWidget::Action)
