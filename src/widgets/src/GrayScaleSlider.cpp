/*
 * Edits a grey level with a gradient bar, a numeric header, the keyboard and an invert button.
 * Whatever the source, the new level passes through Impl::setValue_, which stores it in the bar,
 * copies it to the header and emits colorChanged. The bar holds the current level, and color() and
 * the inversion read it from there. The range is known to Impl, the bar and the validator alike,
 * so setSigned updates all of them together.
 */
#include "widgets/src/GrayScaleSlider.h"

#include "k7widgets/src/ColorBackgroundDelegate.h"
#include "k7widgets/src/ColorSlider.h"
#include "k7widgets/src/DoubleValidator.h"
#include "k7widgets/src/ScaleDelegate.h"
#include "k7widgets/src/SliderHeader.h"
#include "k7widgets/src/SliderKeyEventFilter.h"
#include "k7widgets/src/WidgetResources.h"
#include "utils/src/SignalsBlocker.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace Qvx {

namespace {

// The bar's ramp: the absolute value of the level along the axis, so a signed range runs white, black, white.
class BgDelegate : public SliderBgDelegate
{
public:
    QImage createBackground(const QRect& rect, bool vertical, float lo, float hi) const override
    {
        QImage image(rect.width(), rect.height(), QImage::Format_RGB32);
        // An empty rectangle gives a null image, which has no scan line to write to.
        if (image.isNull())
            return image;
        const int w = image.width();
        const int h = image.height();
        const auto grey = [](float g) { return QColor::fromRgbF(g, g, g).rgb(); };
        if (vertical) {
            for (int i = 0; i < h; ++i) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
                // Row 0 is the high end, so levels fall from top to bottom. With lo = -1, hi = 1
                // and 4 rows the greys are 1, 0.5, 0 and 0.5. The cap at 1 keeps the value in the
                // range fromRgbF accepts.
                const float g = std::fabs(hi - (hi - lo) / static_cast<float>(h) * static_cast<float>(i));
                std::fill(line, line + w, grey(std::min(g, 1.0f)));
            }
        } else {
            // Every row is the same here, so only the first is computed and the rest are copies.
            // Over 0 to 1 with 4 columns the levels are 0, 0.25, 0.5 and 0.75: the last column
            // stops one step short of hi.
            auto* first = reinterpret_cast<QRgb*>(image.scanLine(0));
            for (int i = 0; i < w; ++i)
                first[i]
                    = grey(std::min(std::fabs(lo + (hi - lo) / static_cast<float>(w) * static_cast<float>(i)), 1.0f));
            for (int i = 1; i < h; ++i)
                std::copy(first, first + w, reinterpret_cast<QRgb*>(image.scanLine(i)));
        }
        return image;
    }
};

} // namespace

class GrayScaleSlider::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(GrayScaleSlider* owner)
        : q(owner)
    {
    }
    // The validator is created without a parent, so it is deleted here. The header and the key
    // filter are given QPointers to it, which turn null at that moment.
    ~Impl() override { delete validator; }

    void buildForm();

    // Follows setSigned, 0 or -1, while max stays at 1.
    double min = 0.0;
    double max = 1.0;
    int decimals = 4;
    QWidget* invertibleSlider = nullptr;
    QWidget* sliderContainer = nullptr;
    QVBoxLayout* sliderLayout = nullptr;
    QToolButton* invertValueButton = nullptr;
    GrayScaleSlider* q;
    ColorSlider* bar = nullptr;
    SliderDoubleValidator* validator = nullptr;
    SliderHeader* header = nullptr;

public slots:
    // The one path of every user edit.
    void setValue_(double value)
    {
        {
            // The bar's valueChanged is connected to this slot, so an unblocked update would call
            // it again.
            const SignalsBlocker blocker(bar);
            bar->setValue(value);
        }
        // Read back from the bar rather than taken from the argument, so the header shows what the
        // bar holds.
        header->setValue(bar->value());
        emit q->colorChanged(static_cast<float>(value));
    }
    // Mirrors the level about the middle of the range: 0.25 becomes 0.75 in 0 to 1, and 0.3
    // becomes -0.3 in -1 to 1.
    void invertValue_() { setValue_(min + max - bar->value()); }
};

// Has to run before the rest of the constructor, which places the header and the bar in
// sliderLayout and uses sliderContainer as the bar's event source.
void GrayScaleSlider::Impl::buildForm()
{
    if (q->objectName().isEmpty())
        q->setObjectName(QStringLiteral("GrayScaleSlider"));
    q->resize(722, 334);
    auto* layout = new QHBoxLayout(q);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    invertibleSlider = new QWidget(q);
    invertibleSlider->setObjectName(QStringLiteral("invertibleSlider"));
    auto* row = new QHBoxLayout(invertibleSlider);
    row->setObjectName(QStringLiteral("horizontalLayout1"));
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    sliderContainer = new QWidget(invertibleSlider);
    sliderContainer->setObjectName(QStringLiteral("slider_container"));
    sliderLayout = new QVBoxLayout(sliderContainer);
    sliderLayout->setObjectName(QStringLiteral("slider_layout"));
    sliderLayout->setSpacing(4);
    sliderLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sliderContainer);
    invertValueButton = new QToolButton(invertibleSlider);
    invertValueButton->setObjectName(QStringLiteral("invertValueButton"));
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(invertValueButton->sizePolicy().hasHeightForWidth());
    invertValueButton->setSizePolicy(policy);
    invertValueButton->setMaximumSize(16, 16);
    // The header is stacked above the bar, so bottom alignment puts the button beside the bar.
    row->addWidget(invertValueButton, 0, Qt::AlignBottom);
    row->setStretch(0, 1);
    layout->addWidget(invertibleSlider);
    q->setWindowTitle(QCoreApplication::translate("GrayScaleSlider", "Form"));
    invertValueButton->setToolTip(QCoreApplication::translate("GrayScaleSlider", "Invert value"));
    // Pairs slots named on_object_signal with children by object name, so it comes after the names
    // are set.
    QMetaObject::connectSlotsByName(q);
}

GrayScaleSlider::GrayScaleSlider(QWidget* parent, Qt::WindowFlags flags, bool linear)
    : QFrame(parent, flags)
    , impl_(std::make_unique<Impl>(this))
{
    Impl& d = *impl_;
    d.buildForm();
    // A click gives the frame the focus, and with it the key events the filter below listens for.
    setFocusPolicy(Qt::ClickFocus);
    initWidgetResources();
    d.invertValueButton->setIcon(QIcon(QStringLiteral("style:k7widgets/icons/mask_invert.svg")));
    // Created without a parent; adding it to sliderLayout further down hands it to
    // sliderContainer. The header is treated the same way.
    d.bar = new ColorSlider();
    d.bar->setEventSource(d.sliderContainer);
    d.bar->setTicksNumber(3);
    d.validator = new SliderDoubleValidator(d.min, d.max, d.decimals);
    d.header = new SliderHeader(QPointer<QDoubleValidator>(d.validator));
    // One filter serves both the frame and the header's editor, so keys are handled whichever of
    // them has the focus. It asks for the current level through the lambda and belongs to this
    // widget.
    auto* keys = new SliderKeyEventFilter(
        QPointer<SliderDoubleValidator>(d.validator), [this] { return static_cast<double>(color()); }, this);
    installEventFilter(keys);
    d.header->installEditorEventFilter(keys);
    connect(keys, &SliderKeyEventFilter::valueRequested, &d, &Impl::setValue_);
    d.sliderLayout->addWidget(d.header);
    d.sliderLayout->addWidget(d.bar);
    connect(d.header, &SliderHeader::valueChanged, &d, &Impl::setValue_);
    connect(d.header, &SliderHeader::focusChanged, d.bar, &ColorSlider::setHighlighted);
    d.bar->setVertical(false);
    d.bar->setBackgroundDelegate(QSharedPointer<BgDelegate>::create());
    setLinearScale(linear);
    // Connected only after the orientation, the background and the scale are set, so none of those
    // calls can trigger setValue_.
    connect(d.bar, &ColorSlider::valueChanged, &d, &Impl::setValue_);
    connect(d.invertValueButton, &QToolButton::released, &d, [&d] { d.invertValue_(); });
    // Brings the header in line with the bar's starting level. The signal it emits reaches nobody,
    // as nothing can be connected to this widget before its constructor ends.
    d.setValue_(d.bar->value());
}

GrayScaleSlider::~GrayScaleSlider() = default;

float GrayScaleSlider::color() const
{
    return static_cast<float>(impl_->bar->value());
}

void GrayScaleSlider::setColor(float color)
{
    // Blocks only this widget's signals: colorChanged stays silent while the bar and the header
    // are still updated.
    const SignalsBlocker blocker(this);
    impl_->setValue_(color);
}

void GrayScaleSlider::setSigned(bool signedRange)
{
    Impl& d = *impl_;
    d.min = signedRange ? -1.0 : 0.0;
    d.bar->setSigned(signedRange);
    // Needs d.min already changed; a validator left on the old range would disagree with the bar
    // about negative levels.
    d.validator->setRange(d.min, d.max, d.decimals);
    d.validator->setSliderMin(d.min);
    d.validator->setSliderMax(d.max);
}

void GrayScaleSlider::setLinearScale(bool linear)
{
    if (linear)
        impl_->bar->setScaleDelegate(QSharedPointer<LinearScaleDelegate>::create());
    else
        impl_->bar->setScaleDelegate(QSharedPointer<PassThroughDelegate>::create());
}

void GrayScaleSlider::setTicksVisible(bool visible)
{
    impl_->bar->setTicksVisible(visible);
}

void GrayScaleSlider::setVertical(bool vertical)
{
    // The vertical form has no numeric header, which leaves the bar and the invert button.
    impl_->header->setVisible(!vertical);
    impl_->bar->setVertical(vertical);
}

ColorSlider* GrayScaleSlider::bar() const
{
    // The bar belongs to this widget's child tree, so callers must not delete it.
    return impl_->bar;
}

SliderHeader* GrayScaleSlider::header() const
{
    return impl_->header;
}

} // namespace Qvx

#include "GrayScaleSlider.moc"
