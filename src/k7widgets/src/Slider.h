#pragma once

#include <QWidget>
#include <memory>

namespace Qvx {

class SliderHeader;

// The numeric slider that edits most scalar parameters: a header (title, prefix, number editor) above a track
// with a handle. The track spans min..max; typed values may reach editorMin..editorMax once those are set, and
// widen the track's range when they fall between the two. The exponent bends the position-to-value mapping,
// the display scale multiplies every number the user sees or types. Drags commit on every move in instant
// mode, at the release otherwise; Shift drags a tenth as fast. The track is named "slider_" + the slider's
// name and carries the style property "pressed" while dragged or while the editor has the focus.
// GUI thread only.
class Slider : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix)
    Q_PROPERTY(double min READ min WRITE setMin)
    Q_PROPERTY(double max READ max WRITE setMax)
    Q_PROPERTY(double editorMin READ editorMin WRITE setEditorMin)
    Q_PROPERTY(double editorMax READ editorMax WRITE setEditorMax)
    Q_PROPERTY(int precision READ precision WRITE setPrecision)
    Q_PROPERTY(double step READ step WRITE setStep)
    Q_PROPERTY(double exponent READ exponent WRITE setExponent)
    Q_PROPERTY(double displayScale READ displayScale WRITE setDisplayScale)
    Q_PROPERTY(bool instantMode READ instantMode WRITE setInstantMode)
    Q_PROPERTY(bool isNullValue READ isNullValue WRITE setToNullValue)

public:
    explicit Slider(QWidget* parent = nullptr);
    ~Slider() override;

    double value() const;
    QString text() const;
    QString prefix() const;
    double min() const;
    double max() const;
    double editorMin() const;
    double editorMax() const;
    int precision() const;
    double step() const;
    double exponent() const;
    double displayScale() const;
    bool instantMode() const;
    bool isNullValue() const;

    SliderHeader* header() const;
    // The track widget ("Qvx::InternalSlider").
    QWidget* track() const;

public slots:
    void setValue(double value);
    void setText(const QString& text);
    void setPrefix(const QString& text);
    void setMin(double min);
    void setMax(double max);
    void setEditorMin(double min);
    void setEditorMax(double max);
    void setPrecision(int precision);
    void setStep(double step);
    void setExponent(double exponent);
    void setDisplayScale(double displayScale);
    void setInstantMode(bool enable);
    void setToNullValue(bool set);

signals:
    // Always a pair, the int form (floor(value + 0.5), saturated) first.
    void valueChanged(int value);
    void valueChanged(double value);

private:
    // After a change of min or max.
    void rangeChanged();

    class Impl;
    friend class Impl;
    // Deleted first, before the children that hold guarded pointers to its validator.
    std::unique_ptr<Impl> impl_;
};

// A new slider titled `title`, owned by the caller (and by `parent` when given).
Slider* makeSlider(QWidget* parent, const QString& title);
// The same with step 1 and precision 0.
Slider* makeIntSlider(QWidget* parent, const QString& title);

} // namespace Qvx
