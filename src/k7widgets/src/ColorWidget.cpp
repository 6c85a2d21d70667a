/*
 * Edits one colour through sliders, number boxes, a saturation and value square, a preview and a
 * screen picker. The colour is held twice, as RGB and as HSV: an edit changes one form, derives
 * the other and ends in commit, which refreshes the controls and then emits colorChanged. setColor
 * and setLinearMode call refresh instead of commit. The constructor's order matters: the form
 * first, then the connections, the scale delegates, the background delegates for the mode, and a
 * last refresh that fills them.
 */
#include "k7widgets/src/ColorWidget.h"

#include "k7widgets/src/ColorGenerators.h"
#include "k7widgets/src/ColorPreview.h"
#include "k7widgets/src/ColorSlider.h"
#include "k7widgets/src/ColorSpectrum.h"
#include "k7widgets/src/DoubleValidator.h"
#include "k7widgets/src/PickerCursorScope.h"
#include "k7widgets/src/ScaleDelegate.h"
#include "k7widgets/src/SliderKeyEventFilter.h"
#include "k7widgets/src/WidgetResources.h"
#include "utils/src/SignalsBlocker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace Qvx {

// A QObject so that it can receive signals; destroying it drops the connections made to it, while
// the widgets it points to live on as children of q.
class ColorWidget::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(ColorWidget* widget, bool linear);

    void buildForm();
    void setupSlider(int index);
    void setColorMode(int mode);
    void buildScaleDelegates();
    void refresh();
    void commit();
    // Control 1..6 edits its channel of the current mode (see the table in the header of onNewValue1).
    void setChannel(int control, double value);
    void pick();

    ColorWidget* q;
    // Linear light when linearMode is on, otherwise display values; refresh converts copies for
    // the images and leaves this alone.
    Rgb rgb = Rgb::Zero();
    // Stored rather than derived on demand, because a grey has no hue: with saturation dragged to
    // 0, rgb loses the hue but this keeps it, and dragging back up restores it.
    Rgb hsv = Rgb::Zero();
    bool linearMode;
    // 0 is the HSV mode, 1 the RGB mode; onColorModeSwitch relies on there being just these two.
    int colorMode = 0;
    // Shared by the spectrum's y axis, the preview and sliders, so that they agree on where a
    // value lies.
    QSharedPointer<ScaleDelegate> valueScaleDelegate;
    QSharedPointer<ScaleDelegate> saturationScaleDelegate;
    // Set from a press on the picker button until its release or hiding.
    std::unique_ptr<PickerCursorScope> pickerCursor;

    ColorPreview* colorPreview = nullptr;
    QToolButton* colorPicker = nullptr;
    QToolButton* dynamic = nullptr;
    QToolButton* switchMode = nullptr;
    ColorSpectrum* spectrum = nullptr;
    std::array<ColorSlider*, 3> sliders {};
    std::array<QWidget*, 3> wrappers {};
    // 0..2 sit under the sliders and 3..5 under the spectrum, the labels likewise; index plus one
    // is the control number of setChannel.
    std::array<QDoubleSpinBox*, 6> spinBoxes {};
    std::array<QLabel*, 6> labels {};

public slots:
    // In HSV mode controls 1..3 edit H S V and 4..6 R G B; in RGB mode the reverse.
    void onNewValue1(double v) { setChannel(1, v); }
    void onNewValue2(double v) { setChannel(2, v); }
    void onNewValue3(double v) { setChannel(3, v); }
    void onNewValue4(double v) { setChannel(4, v); }
    void onNewValue5(double v) { setChannel(5, v); }
    void onNewValue6(double v) { setChannel(6, v); }
    void onNewColorValue(Rgb color);
    void onNewSpectrumValues(double x, double y);
    void onDynamicStateChanged() { refresh(); }
    void onColorModeSwitch();
};

namespace {

QString formText(const char* text)
{
    return QCoreApplication::translate("ColorWidget", text);
}

QVBoxLayout* column(const char* name, int spacing)
{
    auto* layout = new QVBoxLayout();
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    return layout;
}

// Writes a control only when it is off by 1e-4 or more, and without letting it echo back into the editor.
template <typename Control> void showValue(Control* control, float value)
{
    // A box keeps three decimals, so 0.12345 differs from its 0.123 by 0.00045 and is written
    // again; an unblocked echo could put the rounded 0.123 into the colour. A box that has just
    // sent its own value is within the limit and is left alone while the user types.
    if (std::fabs(control->value() - static_cast<double>(value)) < 1e-4)
        return;
    const SignalsBlocker blocker(control);
    control->setValue(value);
}

} // namespace

ColorWidget::Impl::Impl(ColorWidget* widget, bool linear)
    : q(widget)
    , linearMode(linear)
{
}

// Runs once, before the other methods, since they use these widgets unchecked.
void ColorWidget::Impl::buildForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("ColorWidget"));
    q->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    q->setMinimumSize(275, 220);

    auto* outer = new QVBoxLayout(q);
    outer->setObjectName(QStringLiteral("verticalLayout_9"));
    outer->setSpacing(4);
    outer->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout_3"));
    top->setSizeConstraint(QLayout::SetDefaultConstraint);
    colorPreview = new ColorPreview(q);
    colorPreview->setObjectName(QStringLiteral("colorPreview"));
    colorPreview->setMinimumSize(75, 0);
    colorPreview->setBaseSize(0, 0);
    top->addWidget(colorPreview);
    colorPicker = new QToolButton(q);
    colorPicker->setObjectName(QStringLiteral("colorPicker"));
    colorPicker->setIconSize(QSize(19, 19));
    colorPicker->setCheckable(false);
    top->addWidget(colorPicker);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    dynamic = new QToolButton(q);
    dynamic->setObjectName(QStringLiteral("dynamic"));
    dynamic->setCheckable(true);
    dynamic->setChecked(true);
    top->addWidget(dynamic);
    outer->addLayout(top);

    auto* body = new QHBoxLayout();
    body->setObjectName(QStringLiteral("horizontalLayout_2"));
    body->setSpacing(4);

    auto* spectrumColumn = column("verticalLayout_5", 2);
    spectrum = new ColorSpectrum(q);
    spectrum->setObjectName(QStringLiteral("spectrum"));
    spectrum->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    spectrum->setMinimumSize(150, 150);
    spectrumColumn->addWidget(spectrum, 1);
    auto* fields = new QHBoxLayout();
    fields->setObjectName(QStringLiteral("horizontalLayout"));
    fields->setSpacing(4);
    fields->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The empty spacer is item 0 and takes the spare width, which pushes the fields to the right.
    fields->setStretch(0, 1);

    // Makes the label and box of one control; the loops below place them, because 0..2 and 3..5 go
    // into different layouts.
    const auto makeField = [this](int index) {
        auto* label = new QLabel(q);
        label->setObjectName(QStringLiteral("label%1").arg(index + 1));
        label->setAlignment(Qt::AlignCenter);
        labels[index] = label;
        auto* box = new QDoubleSpinBox(q);
        box->setObjectName(QStringLiteral("spinBox%1").arg(index + 1));
        box->setMaximumSize(38, QWIDGETSIZE_MAX);
        box->setAlignment(Qt::AlignCenter);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setDecimals(3);
        // A channel above 1 shows as 1.000; the blocked write in showValue leaves the stored
        // channel as it is.
        box->setRange(0.0, 1.0);
        box->setSingleStep(index == 3 ? 0.01 : 0.001);
        spinBoxes[index] = box;
    };
    for (int i = 0; i < 6; ++i)
        makeField(i);
    for (int i : { 4, 0, 1, 2 })
        labels[i]->setLayoutDirection(Qt::LeftToRight);

    const char* fieldColumns[] = { "verticalLayout", "verticalLayout_2", "verticalLayout_3" };
    for (int i = 0; i < 3; ++i) {
        auto* layout = column(fieldColumns[i], 2);
        layout->addWidget(labels[3 + i]);
        layout->addWidget(spinBoxes[3 + i]);
        fields->addLayout(layout);
    }
    auto* switchColumn = column("verticalLayout_4", 0);
    // Matching spacers above and below keep the button centred in height.
    switchColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    switchMode = new QToolButton(q);
    switchMode->setObjectName(QStringLiteral("switchMode"));
    switchColumn->addWidget(switchMode);
    switchColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    fields->addLayout(switchColumn);
    spectrumColumn->addLayout(fields);
    body->addLayout(spectrumColumn);

    const char* sliderColumns[] = { "verticalLayout_6", "verticalLayout_7", "verticalLayout_8" };
    const char* numberColumns[] = { "verticalLayout_10", "verticalLayout_11", "verticalLayout_12" };
    for (int i = 0; i < 3; ++i) {
        auto* layout = column(sliderColumns[i], 2);
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        const QString name = QStringLiteral("slider%1").arg(i + 1);
        auto* wrapper = new QWidget(q);
        wrapper->setObjectName(name + QStringLiteral("_wrapper"));
        auto* wrapperLayout = new QHBoxLayout(wrapper);
        wrapperLayout->setObjectName(name + QStringLiteral("_wrapper_layout"));
        wrapperLayout->setContentsMargins(0, 0, 0, 0);
        auto* slider = new ColorSlider(wrapper);
        slider->setObjectName(name);
        slider->setMinimumSize(0, 150);
        slider->setVertical(true);
        slider->setTicksVisible(false);
        // The alignment keeps the slider at its own width in the middle instead of stretching it
        // over the wrapper.
        wrapperLayout->addWidget(slider, 0, Qt::AlignHCenter);
        layout->addWidget(wrapper, 1);
        auto* numbers = column(numberColumns[i], 2);
        numbers->addWidget(labels[i]);
        numbers->addWidget(spinBoxes[i]);
        layout->addLayout(numbers);
        body->addLayout(layout);
        sliders[i] = slider;
        wrappers[i] = wrapper;
    }
    body->setStretch(1, 1);
    outer->addLayout(body);
    // Item 1 is the body, which takes the spare height from the top row.
    outer->setStretch(1, 1);

    q->setWindowTitle(QString());
    dynamic->setText(formText("dynamic"));
    // These texts fit mode 0. setColorMode swaps them only on a change of mode, so they have to
    // agree with colorMode's starting value.
    labels[3]->setText(formText("R"));
    labels[4]->setText(formText("G"));
    labels[5]->setText(formText("B"));
    switchMode->setText(formText(">"));
    labels[0]->setText(formText("H"));
    labels[1]->setText(formText("S"));
    labels[2]->setText(formText("V"));
}

void ColorWidget::Impl::setupSlider(int index)
{
    ColorSlider* slider = sliders[index];
    QWidget* wrapper = wrappers[index];
    slider->setTicksVisible(false);
    // The wrapper spans the column while the slider is at most 12 pixels wide: a press anywhere in it counts.
    slider->setEventSource(wrapper);
    // Keys go to the widget with the focus and the filter sits on the wrapper, so a click has to
    // focus the wrapper.
    wrapper->setFocusPolicy(Qt::ClickFocus);
    auto* validator = new SliderDoubleValidator(0.0, 1.0, 2);
    // The slider deletes the validator with itself; the QPointer handed to the filter turns null
    // at that moment.
    validator->setParent(slider);
    auto* keys = new SliderKeyEventFilter(
        QPointer<SliderDoubleValidator>(validator), [slider] { return slider->value(); }, slider);
    wrapper->installEventFilter(keys);
    // setValue stores without a signal, so the second connection sends the value out as the
    // slider's own valueChanged. Qt runs them in this order, and a key press then reaches
    // setChannel just like a drag.
    QObject::connect(keys, &SliderKeyEventFilter::valueRequested, slider, &ColorSlider::setValue);
    QObject::connect(keys, &SliderKeyEventFilter::valueRequested, slider, &ColorSlider::valueChanged);
}

// Gives the sliders the track images and scales of a mode. The new background delegates do not
// hold the current colour yet, so a refresh has to follow, as it does in both callers.
void ColorWidget::Impl::setColorMode(int mode)
{
    // The constructor passes the mode already set, which installs the delegates without swapping
    // the labels.
    if (mode != colorMode) {
        for (int i = 0; i < 3; ++i) {
            const QString text = labels[i]->text();
            labels[i]->setText(labels[i + 3]->text());
            labels[i + 3]->setText(text);
        }
    }
    colorMode = mode;
    if (colorMode == 1) {
        sliders[0]->setBackgroundDelegate(QSharedPointer<SliderBgDelegateT<RGenerator>>::create());
        sliders[1]->setBackgroundDelegate(QSharedPointer<SliderBgDelegateT<GGenerator>>::create());
        sliders[2]->setBackgroundDelegate(QSharedPointer<SliderBgDelegateT<BGenerator>>::create());
        for (ColorSlider* slider : sliders)
            slider->setScaleDelegate(valueScaleDelegate);
    } else {
        sliders[0]->setBackgroundDelegate(QSharedPointer<SliderBgDelegateT<HGenerator>>::create());
        sliders[1]->setBackgroundDelegate(QSharedPointer<SliderBgDelegateT<SGenerator>>::create());
        sliders[2]->setBackgroundDelegate(QSharedPointer<SliderBgDelegateT<VGenerator>>::create());
        // Hue is an angle, not an amount of light, so it stays evenly spaced in linear mode too.
        sliders[0]->setScaleDelegate({});
        sliders[1]->setScaleDelegate(saturationScaleDelegate);
        sliders[2]->setScaleDelegate(valueScaleDelegate);
    }
}

// Must run before the first setColorMode, which hands out these two pointers. It serves the
// sliders as well, because setLinearMode changes the scales without going through setColorMode.
void ColorWidget::Impl::buildScaleDelegates()
{
    if (linearMode) {
        // For example, a linear 0.214 is about 0.5 in sRGB and so lies halfway along the track.
        valueScaleDelegate = QSharedPointer<LinearScaleDelegate>::create();
        saturationScaleDelegate = QSharedPointer<SLinearScaleDelegate>::create();
    } else {
        valueScaleDelegate = QSharedPointer<PassThroughDelegate>::create();
        saturationScaleDelegate = QSharedPointer<PassThroughDelegate>::create();
    }
    spectrum->setXScaleDelegate(saturationScaleDelegate);
    spectrum->setYScaleDelegate(valueScaleDelegate);
    colorPreview->setScaleDelegate(valueScaleDelegate);
    if (colorMode == 1) {
        for (ColorSlider* slider : sliders)
            slider->setScaleDelegate(valueScaleDelegate);
    } else {
        sliders[0]->setScaleDelegate({});
        sliders[1]->setScaleDelegate(saturationScaleDelegate);
        sliders[2]->setScaleDelegate(valueScaleDelegate);
    }
}

void ColorWidget::Impl::refresh()
{
    // The images are drawn in display colours, so their delegates get sRGB copies, while the
    // preview, boxes and sliders get the stored numbers: a box shows 0.214 where the delegate sees
    // 0.5.
    const Rgb displayRgb = linearMode ? linearToSRgb(rgb) : rgb;
    const Rgb displayHsv = linearMode ? hsvLinearToSRgb(hsv) : hsv;
    colorPreview->setColor(rgb);
    const bool follows = dynamic->isChecked();
    for (ColorSlider* slider : sliders) {
        if (const auto delegate = slider->backgroundDelegate()) {
            delegate->rgb = displayRgb;
            delegate->hsv = displayHsv;
            delegate->dynamic = follows;
        }
    }
    if (const auto delegate = spectrum->backgroundDelegate()) {
        delegate->rgb = displayRgb;
        delegate->hsv = displayHsv;
        delegate->dynamic = follows;
    }
    const Rgb& onSliders = colorMode == 1 ? rgb : hsv;
    const Rgb& onFields = colorMode == 1 ? hsv : rgb;
    for (int i = 0; i < 3; ++i) {
        showValue(spinBoxes[i], onSliders[i]);
        showValue(sliders[i], onSliders[i]);
    }
    for (int i = 0; i < 3; ++i)
        showValue(spinBoxes[3 + i], onFields[i]);
    // Called even when saturation and value are unchanged: it also drops the cached image, which
    // has to follow a new hue.
    spectrum->setValues(hsv.y(), hsv.z());
    // A slider is not told that its delegate's fields changed, and showValue skips one whose value
    // stayed, so each track is dropped and repainted explicitly.
    for (ColorSlider* slider : sliders)
        slider->invalidateBackground();
    for (ColorSlider* slider : sliders)
        slider->update();
    spectrum->update();
}

// Refreshes before emitting, so that a receiver reading color() or the controls finds the new
// state.
void ColorWidget::Impl::commit()
{
    refresh();
    emit q->colorChanged(rgb);
}

void ColorWidget::Impl::setChannel(int control, double value)
{
    // True when the control's group shows HSV. In mode 0, control 2 gives channel 1 of hsv, the
    // saturation, and control 4 gives channel 0 of rgb, red; in mode 1, control 4 gives the hue.
    const bool editsHsv = (colorMode == 0) == (control <= 3);
    const int channel = (control - 1) % 3;
    if (editsHsv) {
        // hsv is not recomputed from rgb afterwards, so its other two channels stay put even when
        // the colour turns grey or black.
        hsv[channel] = static_cast<float>(value);
        rgb = hsvToRgb(hsv);
    } else {
        rgb[channel] = static_cast<float>(value);
        hsv = rgbToHsv(rgb);
    }
    commit();
}

void ColorWidget::Impl::onNewColorValue(Rgb color)
{
    rgb = color;
    hsv = rgbToHsv(rgb);
    commit();
}

// The spectrum has already applied its clamp and scales, so x and y are the saturation and value
// to store; the hue stays.
void ColorWidget::Impl::onNewSpectrumValues(double x, double y)
{
    hsv.y() = static_cast<float>(x);
    hsv.z() = static_cast<float>(y);
    rgb = hsvToRgb(hsv);
    commit();
}

void ColorWidget::Impl::onColorModeSwitch()
{
    // The colour is the same, only arranged differently, so refresh is enough and no colorChanged
    // goes out.
    setColorMode(1 - colorMode);
    refresh();
}

// Takes the colour of the screen pixel under the cursor. If no screen contains the cursor, the
// colour stays and nothing is emitted.
void ColorWidget::Impl::pick()
{
    const QPoint at = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        if (!geometry.contains(at))
            continue;
        // Window 0 is the whole screen; the position is the screen's own.
        const QPoint local = at - geometry.topLeft();
        // With a screen whose corner is at (1920, 0), a cursor at (2000, 50) reads its pixel (80,
        // 50).
        const QColor c = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage().pixelColor(0, 0);
        Rgb picked(static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()));
        // The pixel is taken as sRGB, while rgb holds linear light in this mode.
        if (linearMode)
            picked = sRgbToLinear(picked);
        rgb = picked;
        hsv = rgbToHsv(rgb);
        commit();
        return;
    }
}

ColorWidget::ColorWidget(bool linearMode, QWidget* parent, Qt::WindowFlags flags)
    : Style::StylableWidget(parent)
    , impl_(std::make_unique<Impl>(this, linearMode))
{
    // Zero leaves the window flags as the base constructor set them.
    if (flags)
        setWindowFlags(flags);
    // The picker's image, which the application style sheet names.
    initWidgetResources();
    Impl& d = *impl_;
    d.buildForm();
    for (int i = 0; i < 3; ++i)
        d.setupSlider(i);
    // Matched as text at run time: renaming the slot or spelling its argument type another way
    // still compiles but leaves the preview unconnected.
    connect(d.colorPreview, SIGNAL(colorChanged(Rgb)), &d, SLOT(onNewColorValue(Rgb)));
    d.colorPicker->installEventFilter(this);
    d.colorPicker->setToolTip(formText("Press and drag around to select your color."));
    for (ColorSlider* slider : d.sliders)
        slider->setVertical(true);
    // Entry i serves control i + 1; a slider and the box under it share an entry, so both edit the
    // same channel.
    void (Impl::*const channels[])(double) = { &Impl::onNewValue1, &Impl::onNewValue2, &Impl::onNewValue3,
        &Impl::onNewValue4, &Impl::onNewValue5, &Impl::onNewValue6 };
    for (int i = 0; i < 3; ++i) {
        connect(d.sliders[i], &ColorSlider::valueChanged, &d, channels[i]);
        // After the editor's own slot, so the others' tracks are dropped once the colour is known.
        for (int j = 0; j < 3; ++j)
            if (j != i)
                connect(d.sliders[i], &ColorSlider::valueChanged, d.sliders[j], &ColorSlider::invalidateBackground);
    }
    connect(d.spectrum, &ColorSpectrum::valuesChanged, &d, &Impl::onNewSpectrumValues);
    d.spectrum->setBackgroundDelegate(QSharedPointer<SpectrumBgDelegateT<SVGenerator>>::create());
    for (int i = 0; i < 6; ++i)
        connect(d.spinBoxes[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), &d, channels[i]);
    connect(d.switchMode, &QToolButton::clicked, &d, &Impl::onColorModeSwitch);
    connect(d.dynamic, &QToolButton::toggled, &d, &Impl::onDynamicStateChanged);
    {
        const SignalsBlocker blocker(d.dynamic);
        d.dynamic->setChecked(true);
    }
    // The scales come first because setColorMode hands them to the sliders, and refresh comes last
    // because it fills the background delegates made there.
    d.buildScaleDelegates();
    d.setColorMode(d.colorMode);
    d.refresh();
}

ColorWidget::~ColorWidget()
{
    // A pick in progress ends with the editor: its scope pops the override cursor.
    impl_.reset();
}

PaintData::Float3 ColorWidget::color() const
{
    return impl_->rgb;
}

// Unlike a colour coming from the preview, this also moves the preview's reference colour, and it
// goes through refresh, so colorChanged is not emitted here.
void ColorWidget::setColor(const PaintData::Float3& color)
{
    impl_->rgb = color;
    impl_->hsv = rgbToHsv(color);
    impl_->colorPreview->setReferenceColor(color);
    impl_->refresh();
}

// The stored numbers are kept, not converted: a channel of 0.5 stays 0.5 but is now read as linear
// light, and the images show it as sRGB 0.735.
void ColorWidget::setLinearMode(bool linearMode)
{
    impl_->linearMode = linearMode;
    impl_->buildScaleDelegates();
    impl_->refresh();
}

// Runs the screen picker from the button's mouse events. A press only changes the cursor and the
// colour is taken on moves, so a click without a move picks nothing. Press and release are passed
// on, so the button still handles them.
bool ColorWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!impl_ || watched != impl_->colorPicker)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // The new cursor is pushed before a scope left over from a lost release pops its own.
        auto next = std::make_unique<PickerCursorScope>();
        std::swap(next, impl_->pickerCursor);
        return false;
    }
    case QEvent::MouseButtonRelease:
    // A button hidden during a drag may not get its release, so hiding ends the pick as well.
    case QEvent::Hide:
        impl_->pickerCursor.reset();
        return false;
    case QEvent::MouseMove:
        impl_->pick();
        // Kept from the button, which would otherwise change its pressed look as the pointer
        // leaves it.
        return true;
    default:
        return false;
    }
}

} // namespace Qvx

#include "ColorWidget.moc"
