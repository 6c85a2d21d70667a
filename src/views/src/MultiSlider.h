#pragma once

#include "views/src/ILevelSliders.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

class QMenu;

namespace Qvx {

// A strip of draggable value handles drawn over a histogram's value range: the base of the levels editor's
// input and output strips. Its only children are its handles; it does all the mouse handling (move, press,
// release, double click for a typed value), visiting the handles from the last child to the first, so the
// handle pressed last (raised) wins. valuesChanged reports a user edit of any handle, never a value pushed in
// by the owner. GUI thread only.
//
// The range shown is given by setDisplayRange; in the levels editor the histogram's shared display options drive
// it (setDisplayOptions), and the strip is the editor's row of level handles.
class MultiSlider : public QWidget, public ILevelSliders
{
    Q_OBJECT

public:
    class Handle_;

    explicit MultiSlider(QWidget* parent = nullptr);
    ~MultiSlider() override;

    // The value range the histogram shows, and whether user edits may leave the handles' bounds.
    virtual void setDisplayRange(float minimum, float maximum, bool unclamped = false) = 0;
    // The handle of that object name; null without one.
    Handle_* handle(const QString& name) const;
    // The open typed-value pop-up, null when none.
    QMenu* popup() const;

    QWidget* widget() override { return this; }
    // The value of the handle of that name, 0 for a strip without one.
    float minimumValue() const override;
    float maximumValue() const override;
    float middleValue() const override;
    // Takes the options' range now and at each of its changes.
    void setDisplayOptions(QSharedPointer<HistogramDisplayOptions> options) override;
    QMetaObject::Connection connectValuesChanged(QObject* context, std::function<void()> slot) override;

signals:
    void valuesChanged();

public slots:
    // Closes the open pop-up, which then applies its text.
    void enterPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The handles in child order.
    QList<Handle_*> handles() const;

private:
    void editValue(Handle_* handle);
    float valueOf(const char* name) const;

    QPointer<QMenu> menu_;
    QSharedPointer<HistogramDisplayOptions> options_;
    QMetaObject::Connection optionsConnection_;
};

// One handle: a pentagon marker whose tip points at its value, with the value's label. Its value is mapped onto
// the display range over the strip's width less 5 pixels on each side.
class MultiSlider::Handle_ : public QWidget
{
    Q_OBJECT

public:
    Handle_(MultiSlider* strip, const QColor& color, const QString& name, bool flipped);
    ~Handle_() override;

    // The x of the marker's tip in the strip, not clamped to it.
    virtual int position() const;
    // The value under strip x.
    virtual float valueFromPosition(float x) const;

    float value() const { return value_; }
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    float rangeMinimum() const { return rangeMin_; }
    float rangeMaximum() const { return rangeMax_; }
    bool isHovered() const { return hovered_; }
    bool isDragging() const { return dragging_; }
    // A change of less than a millionth of the range is none; otherwise stores, moves and emits valueChanged.
    void setValue(float value);
    // Within the bounds, unless the range is unclamped; the lower bound wins when they cross.
    float clamped(float value) const;
    // The value as its label shows it: the system locale, 3 decimals, trailing zeros and point dropped.
    static QString label(float value);
    // `followRange` also makes the bounds the range, now and at every later change of it.
    void setDisplayRange(float minimum, float maximum, bool unclamped, bool followRange);

    // The strip's mouse handling.
    bool handleMove(int x, bool shift, bool mayHover);
    void startDrag(int x);
    void endDrag() { dragging_ = false; }

signals:
    void valueChanged(float value);

public slots:
    void setMinValue(float minValue);
    void setMaxValue(float maxValue);
    void updatePosition();
    void updateValueRange();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    MultiSlider* strip() const { return strip_; }

private:
    MultiSlider* strip_;
    float rangeMin_ = 0.f;
    float rangeMax_ = 1.f;
    bool unclamped_ = false;
    bool followRange_ = false;
    float value_ = 0.f;
    float minValue_ = 0.f;
    float maxValue_ = 1.f;
    QPoint shapeOrigin_;
    QPoint labelOrigin_;
    bool hovered_ = false;
    bool dragging_ = false;
    int anchorX_ = 0;
    bool flipped_;
    QColor color_;
};

} // namespace Qvx
