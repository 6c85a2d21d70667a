/*
 * Gives each pairing of component type and count a concrete class that Qt's meta-object system can
 * see. moc can't process class templates, so the properties and the signal are declared here,
 * while the accessors they name come from SliderN. Value and limits are vectors with one entry per
 * component; the step is a single number. SliderN has to stay the base named first, because moc
 * takes the first base as the QObject one.
 */
#pragma once

#include "data/src/DataValueMetaTypes.h"
#include "k7widgets/src/SliderN.h"

// The six multi-component sliders: the Qt declarations over SliderN, which holds the behaviour. The text of
// the constructor prefixes every component's title ("Position" gives "Position X"); the labels name the
// components (X, Y, Z, W where missing). The integer classes show whole numbers.
namespace Qvx {

// Two whole-number components. The property types carry their full namespace because the
// meta-object keeps the type name as text, and code that looks the type up by name needs the
// registered spelling.
class SliderInt2 : public SliderN<int, 2>
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool lockerEnabled READ lockerEnabled WRITE setLockerEnabled)
    Q_PROPERTY(Qvx::PaintData::Int2 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Int2 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Int2 max READ max WRITE setMax)
    Q_PROPERTY(Qvx::PaintData::Int2 editorMin READ editorMin WRITE setEditorMin)
    Q_PROPERTY(Qvx::PaintData::Int2 editorMax READ editorMax WRITE setEditorMax)
    Q_PROPERTY(int step READ step WRITE setStep)

public:
    // All arguments have defaults, so a parent alone is enough and the components are then named X
    // and Y. The constructor is explicit, so a QWidget pointer doesn't turn into a slider by
    // accident.
    explicit SliderInt2(QWidget* parent = nullptr, const QString& text = QString(), const QStringList& labels = {});

signals:
    // Carries no value: a receiver reads the value property. It is declared in each class because
    // the NOTIFY entry above must name a signal that moc knows.
    void valueChanged();
};

// Three whole-number components. The value is the USER property, the one Qt's item delegates and
// data mappers read and write when they aren't told another.
class SliderInt3 : public SliderN<int, 3>
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool lockerEnabled READ lockerEnabled WRITE setLockerEnabled)
    Q_PROPERTY(Qvx::PaintData::Int3 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Int3 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Int3 max READ max WRITE setMax)
    Q_PROPERTY(Qvx::PaintData::Int3 editorMin READ editorMin WRITE setEditorMin)
    Q_PROPERTY(Qvx::PaintData::Int3 editorMax READ editorMax WRITE setEditorMax)
    Q_PROPERTY(int step READ step WRITE setStep)

public:
    // Labels may be fewer than the components: {"R", "G"} names them R, G and Z.
    explicit SliderInt3(QWidget* parent = nullptr, const QString& text = QString(), const QStringList& labels = {});

signals:
    // Tells that the vector changed, not which of the three components did.
    void valueChanged();
};

// Four whole-number components, as many as there are built-in names, so a wider slider would need
// more entries in componentLabel's table.
class SliderInt4 : public SliderN<int, 4>
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool lockerEnabled READ lockerEnabled WRITE setLockerEnabled)
    Q_PROPERTY(Qvx::PaintData::Int4 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Int4 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Int4 max READ max WRITE setMax)
    Q_PROPERTY(Qvx::PaintData::Int4 editorMin READ editorMin WRITE setEditorMin)
    Q_PROPERTY(Qvx::PaintData::Int4 editorMax READ editorMax WRITE setEditorMax)
    Q_PROPERTY(int step READ step WRITE setStep)

public:
    // With labels {"A"} the components are named A, Y, Z and W: a missing name is chosen by its
    // position, not by counting from X again.
    explicit SliderInt4(QWidget* parent = nullptr, const QString& text = QString(), const QStringList& labels = {});

signals:
    // The NOTIFY signal of value only; a change of the limits or the step has no notify signal of
    // its own.
    void valueChanged();
};

// Two float components. Unlike the integer classes, the step is a float and the constructor sets
// no precision.
class SliderFloat2 : public SliderN<float, 2>
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool lockerEnabled READ lockerEnabled WRITE setLockerEnabled)
    Q_PROPERTY(Qvx::PaintData::Float2 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Float2 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Float2 max READ max WRITE setMax)
    Q_PROPERTY(Qvx::PaintData::Float2 editorMin READ editorMin WRITE setEditorMin)
    Q_PROPERTY(Qvx::PaintData::Float2 editorMax READ editorMax WRITE setEditorMax)
    Q_PROPERTY(float step READ step WRITE setStep)

public:
    // Same argument order as the integer classes: parent first, then the title text, then the
    // labels.
    explicit SliderFloat2(QWidget* parent = nullptr, const QString& text = QString(), const QStringList& labels = {});

signals:
    // Without arguments, so the new Float2 is fetched through value().
    void valueChanged();
};

// Three float components, with vectors of type Float3 for value, limits and editor limits.
class SliderFloat3 : public SliderN<float, 3>
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool lockerEnabled READ lockerEnabled WRITE setLockerEnabled)
    Q_PROPERTY(Qvx::PaintData::Float3 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Float3 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Float3 max READ max WRITE setMax)
    Q_PROPERTY(Qvx::PaintData::Float3 editorMin READ editorMin WRITE setEditorMin)
    Q_PROPERTY(Qvx::PaintData::Float3 editorMax READ editorMax WRITE setEditorMax)
    Q_PROPERTY(float step READ step WRITE setStep)

public:
    // Empty labels give X, Y and Z; a colour, for example, would pass {"R", "G", "B"}.
    explicit SliderFloat3(QWidget* parent = nullptr, const QString& text = QString(), const QStringList& labels = {});

signals:
    // Stands for the whole vector; a receiver that needs one component compares with the value it
    // kept.
    void valueChanged();
};

// Four float components. A property added to one of these six classes has to be repeated in the
// others, since they share no moc-visible declaration.
class SliderFloat4 : public SliderN<float, 4>
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool lockerEnabled READ lockerEnabled WRITE setLockerEnabled)
    Q_PROPERTY(Qvx::PaintData::Float4 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::PaintData::Float4 min READ min WRITE setMin)
    Q_PROPERTY(Qvx::PaintData::Float4 max READ max WRITE setMax)
    Q_PROPERTY(Qvx::PaintData::Float4 editorMin READ editorMin WRITE setEditorMin)
    Q_PROPERTY(Qvx::PaintData::Float4 editorMax READ editorMax WRITE setEditorMax)
    Q_PROPERTY(float step READ step WRITE setStep)

public:
    // The defaults name the components X, Y, Z and W.
    explicit SliderFloat4(QWidget* parent = nullptr, const QString& text = QString(), const QStringList& labels = {});

signals:
    // Connected by its own class: &SliderFloat4::valueChanged is a different signal from that of
    // the other sliders.
    void valueChanged();
};

} // namespace Qvx
