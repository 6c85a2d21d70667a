/*
 * Builds and drives the levels panel: handle rows around a histogram, a component selector, action
 * buttons and a clamp editor. The component held in the shared display options decides how a
 * stored colour becomes one handle position and how a moved handle is written back. Edits leave as
 * primitive requests, and values come back through updateFromData. The histogram takes its own
 * path: setHistogramSource feeds the generator, generation runs when the view is visible or being
 * shown, and the result is stored before refresh recomputes the selector and the display range.
 */
#include "views/src/LevelsView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataHelpers.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7widgets/src/ComboBox.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ClampInputEditor.h"
#include "views/src/HistogramDisplayOptions.h"
#include "views/src/HistogramGenerator.h"
#include "views/src/HistogramView.h"
#include "views/src/ILevelSliders.h"
#include "views/src/PanelFactories.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ViewsLogChannels.h"

#include <QBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {

using PaintData::Float3;

// The histogram of a levels filter or a source reference is its input image.
constexpr int kInputImageRenderMode = 1;
// Changes of a handle this small are drag noise, not edits.
constexpr float kValueTolerance = 0.001f;

// True for exactly one of the bits 1, 2 or 4, where a handle maps to one entry of a Float3. The
// selector's other masks, 7, 8 and 16, give false, so currentValue averages and setComponentValue
// writes all three entries.
bool isSingleComponent(int mask)
{
    return mask == 1 || mask == 2 || mask == 4;
}

// Exact comparison, with no drag tolerance. A NaN component is unequal to itself, so a colour
// holding one counts as changed.
bool sameFloat3(const Float3& a, const Float3& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

// Holds the widgets and the state the handlers share. The widgets made here are raw pointers
// because their Qt parents own them, while the generator and the stored histogram data live and
// die with this struct.
struct LevelsView::Impl_
{
    // The form.
    QVBoxLayout* verticalLayout_2 = nullptr;
    // Container of the whole form, not the plot, which is histogramView. refresh enables or
    // disables this one widget, and Qt passes that state on to its children.
    QWidget* histogram = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    // May be null, as may outputSliders. The constructor and updateFromData test for that; the
    // change handlers need no test because they are connected only to a row that exists.
    ILevelSliders* inputSliders = nullptr;
    HistogramView* histogramView = nullptr;
    ILevelSliders* outputSliders = nullptr;
    QHBoxLayout* inputButtons = nullptr;
    ComboBox* component = nullptr;
    QToolButton* reset = nullptr;
    QToolButton* autoLevels = nullptr;
    QToolButton* invertOutput = nullptr;
    PrimitiveView* clampInput = nullptr;

    // Last generated result. Its channelType decides which entries refresh offers in the selector.
    HistogramDataForSource data;
    // One object shared by the histogram view and both slider rows, so they work from the same
    // component and range. The component stored here, not the combo box index, is what mask()
    // reads.
    QSharedPointer<HistogramDisplayOptions> options = QSharedPointer<HistogramDisplayOptions>::create();
    LevelsView* view;
    HistogramGenerator generator;

    explicit Impl_(LevelsView* owner)
        : view(owner)
    {
    }

    // Must run before the constructor makes its connections, since it creates the widgets they
    // refer to. The object names matter too: connectSlotsByName finds children by them.
    void setupUi()
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("LevelsView"));
        view->resize(359, 128);
        verticalLayout_2 = new QVBoxLayout(view);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(4);
        verticalLayout_2->setContentsMargins(2, 2, 2, 2);
        histogram = new QWidget(view);
        histogram->setObjectName(QStringLiteral("histogram"));
        verticalLayout_4 = new QVBoxLayout(histogram);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setContentsMargins(4, 4, 4, 4);
        verticalLayout_3 = new QVBoxLayout();
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(2);
        // Names and places a row only when the factory made one, and returns the pointer either
        // way, so a missing row becomes a null member and takes no place in the layout.
        const auto sliders = [&](ILevelSliders* row, const char* name) {
            if (row) {
                row->widget()->setObjectName(QLatin1String(name));
                verticalLayout_3->addWidget(row->widget());
            }
            return row;
        };
        inputSliders = sliders(PanelFactories::instance().makeInputSliders(histogram), "inputSliders");
        histogramView = new HistogramView(histogram);
        histogramView->setObjectName(QStringLiteral("histogramView"));
        verticalLayout_3->addWidget(histogramView);
        outputSliders = sliders(PanelFactories::instance().makeOutputSliders(histogram), "outputSliders");
        verticalLayout_4->addLayout(verticalLayout_3);

        inputButtons = new QHBoxLayout();
        inputButtons->setObjectName(QStringLiteral("inputButtons"));
        component = new ComboBox(histogram);
        component->setObjectName(QStringLiteral("component"));
        inputButtons->addWidget(component);
        inputButtons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Index 1 is the spacer added just above. Its stretch takes the spare width, which keeps
        // the selector at the left and the buttons at the right.
        inputButtons->setStretch(1, 1);
        const auto button = [&](const char* name, const QString& text) {
            auto* made = new QToolButton(histogram);
            made->setObjectName(QLatin1String(name));
            made->setText(text);
            inputButtons->addWidget(made);
            return made;
        };
        reset = button("reset", LevelsView::tr("Reset"));
        autoLevels = button("autoLevels", LevelsView::tr("Auto"));
        invertOutput = button("invertOutput", LevelsView::tr("Invert"));
        clampInput = new PrimitiveView(histogram);
        clampInput->setObjectName(QStringLiteral("clampInput"));
        inputButtons->addWidget(clampInput);
        verticalLayout_4->addLayout(inputButtons);
        verticalLayout_2->addWidget(histogram);
        view->setWindowTitle(LevelsView::tr("Layer properties"));
        QMetaObject::connectSlotsByName(view);
    }

    int mask() const { return options->component(); }

    // Reduces a stored colour to the one number a handle can show: the chosen component, or the
    // mean when no single colour bit is chosen. For (0.2, 0.4, 0.6) the mean is 0.4. Invalid data
    // or a failed read gives 0, so callers need no handling of their own.
    float currentValue(const char* name) const
    {
        if (!view->data().isValid())
            return 0.f; // nothing shown yet
        try {
            const Float3 value = view->data().getFloat3Member(name);
            const int m = mask();
            if (isSingleComponent(m))
                return value[histogramMaskIndex(m)];
            return (value[0] + (value[1] + value[2])) / 3.f;
        } catch (const DataException& error) {
            logCaught(kLevelsViewLog, __FILE__, __LINE__, error);
            return 0.f;
        }
    }

    void request(const char* name, const Primitive& value)
    {
        emit view->set_object_primitive_requested(view->data(), QString::fromLatin1(name), value);
    }

    // Writes a handle position back as a full colour. With mask 7 and (0.2, 0.4, 0.6) stored, a
    // handle at 0.4 matches the mean and requests nothing, so the three components stay distinct;
    // a handle at 0.5 requests (0.5, 0.5, 0.5). With a single colour bit the other two entries are
    // kept.
    void setComponentValue(const char* name, float v)
    {
        if (std::fabs(currentValue(name) - v) <= kValueTolerance)
            return;
        try {
            const Float3 stored = view->data().getFloat3Member(name);
            Float3 next = stored;
            const int m = mask();
            if (isSingleComponent(m))
                next[histogramMaskIndex(m)] = v;
            else
                next = Float3(v, v, v);
            if (!sameFloat3(next, stored))
                request(name, Primitive(next));
        } catch (const DataException& error) {
            logCaught(kLevelsViewLog, __FILE__, __LINE__, error);
        }
    }

    // Takes a whole colour whatever component is chosen, for Auto and Reset. There is no tolerance
    // here, so a stored 0.9995 is still brought to exactly 1.
    void setFloat3IfChanged(const char* name, const Float3& value)
    {
        try {
            if (!sameFloat3(view->data().getFloat3Member(name), value))
                request(name, Primitive(value));
        } catch (const DataException& error) {
            logCaught(kLevelsViewLog, __FILE__, __LINE__, error);
        }
    }

    void setEnumIfChanged(const char* name, int value)
    {
        try {
            if (view->data().getPrimitive(name).enumValue().value != value)
                request(name, Primitive(PaintData::EnumBase(value)));
        } catch (const DataException& error) {
            logCaught(kLevelsViewLog, __FILE__, __LINE__, error);
        }
    }

    // Reads the full colour so that autoLevel can replace one component and keep the other two.
    Float3 storedFloat3(const char* name) const
    {
        try {
            return view->data().getFloat3Member(name);
        } catch (const DataException& error) {
            logCaught(kLevelsViewLog, __FILE__, __LINE__, error);
            return Float3(0.f, 0.f, 0.f);
        }
    }

    // Brings the selector and the display range in line with the stored histogram data. The
    // selector comes first because rebuilding it can change the mask, on which currentValue and
    // valueRange below depend.
    void refresh()
    {
        histogram->setEnabled(!data.histogram.isNull());
        {
            // Refilling the list moves the current index, which would otherwise run
            // onComponentChanged and reload the view in the middle of this refresh.
            SignalsBlocker blocker(component);
            const bool colour = isRgbChannel(data.channelType);
            // Five colour entries plus "Lum" make 6; otherwise "Lum" stands alone. The count by
            // itself triggers a rebuild, so moving between two colour channels keeps the user's
            // choice. Adding an entry below means changing this number, or each refresh would
            // rebuild the list and reset the choice.
            const int expected = colour ? 6 : 1;
            if (component->count() != expected) {
                component->clear();
                if (colour) {
                    component->addItem(LevelsView::tr("Colors"), 7);
                    component->addItem(LevelsView::tr("RGB"), 16);
                    component->addItem(LevelsView::tr("Red"), 1);
                    component->addItem(LevelsView::tr("Green"), 2);
                    component->addItem(LevelsView::tr("Blue"), 4);
                }
                component->addItem(LevelsView::tr("Lum"), 8);
                component->setCurrentIndex(0);
                // Set by hand because the blocker holds back the signal that would do it. Index 0
                // gives mask 7 for a colour channel and 8 otherwise.
                options->setComponent(component->currentData(Qt::UserRole).toInt());
            }
        }
        // Starting from the stored bounds keeps them inside the display range even where they lie
        // outside the image's values. Bounds from 0 to 1 with a histogram from -0.5 to 0.8 give a
        // range from -0.5 to 1. Taking all four into both ends also copes with an inverted output,
        // whose minimum exceeds its maximum.
        float lo = std::min({ currentValue("inputMinimum"), currentValue("inputMaximum"), currentValue("outputMinimum"),
            currentValue("outputMaximum") });
        float hi = std::max({ currentValue("inputMinimum"), currentValue("inputMaximum"), currentValue("outputMinimum"),
            currentValue("outputMaximum") });
        if (data.histogram) {
            const auto [low, high] = data.histogram->valueRange(mask());
            lo = std::min(lo, low);
            hi = std::max(hi, high);
        }
        options->setRange(lo, hi);
    }

    void onComponentChanged()
    {
        // Stored before the reload, so that values read through currentValue from then on use the
        // new component.
        options->setComponent(component->currentData(Qt::UserRole).toInt());
        view->reloadData();
    }

    void onHistogramGenerated(const HistogramDataForSource& generated)
    {
        // refresh reads this member, so the new result has to be in place before it runs.
        data = generated;
        histogramView->setHistogram(data.histogram);
        refresh();
    }

    // Without a single colour bit chosen, the means are what change places: a minimum of (0, 0.3,
    // 0.6) and a maximum of (1, 1, 1) become (1, 1, 1) and (0.3, 0.3, 0.3).
    void invertOutputValues()
    {
        emit view->startMacro(LevelsView::tr("Invert level"));
        // Inside the macro the first edit applies only when it closes, so the second read still sees the old
        // minimum: the bounds swap.
        setComponentValue("outputMinimum", currentValue("outputMaximum"));
        setComponentValue("outputMaximum", currentValue("outputMinimum"));
        emit view->endMacro();
    }

    // Fits the input range in one of three ways, by mask: a single colour bit changes that
    // component alone, several bits fit each component to its own histogram, and the remaining
    // case spreads one range over all three.
    void autoLevel()
    {
        // Leaving before startMacro means no macro is left open.
        if (!data.histogram)
            return;
        emit view->startMacro(LevelsView::tr("Auto level"));
        const int m = mask();
        Float3 min(0.f, 0.f, 0.f);
        Float3 max(1.f, 1.f, 1.f);
        const auto bits = histogramMaskBits(m);
        if (isSingleComponent(m)) {
            // Starting from the stored colours keeps the other components. If the chosen one has
            // index 1 and is occupied from 0.1 to 0.8, a minimum of (0, 0, 0) becomes (0, 0.1, 0)
            // and a maximum of (1, 1, 1) becomes (1, 0.8, 1).
            min = storedFloat3("inputMinimum");
            max = storedFloat3("inputMaximum");
            const auto [lo, hi] = data.histogram->component(m).occupiedRange();
            min[histogramMaskIndex(m)] = lo;
            max[histogramMaskIndex(m)] = hi;
        } else if (bits.size() > 1) {
            for (int bit : bits) {
                const auto [lo, hi] = data.histogram->component(bit).occupiedRange();
                const int i = histogramMaskIndex(bit);
                // A Float3 has three entries, so a bit with a higher index has no place in it and
                // is left out.
                if (i < 3) {
                    min[i] = lo;
                    max[i] = hi;
                }
            }
        } else {
            const auto [lo, hi] = data.histogram->component(m).occupiedRange();
            min = Float3(lo, lo, lo);
            max = Float3(hi, hi, hi);
        }
        setFloat3IfChanged("inputMinimum", min);
        setFloat3IfChanged("inputMaximum", max);
        setFloat3IfChanged("gamma", Float3(1.f, 1.f, 1.f));
        emit view->endMacro();
    }

    // Resets the whole adjustment, not just the chosen component. Members already at their default
    // make no request.
    void resetValues()
    {
        emit view->startMacro(LevelsView::tr("Reset level"));
        setFloat3IfChanged("inputMinimum", Float3(0.f, 0.f, 0.f));
        setFloat3IfChanged("inputMaximum", Float3(1.f, 1.f, 1.f));
        setFloat3IfChanged("gamma", Float3(1.f, 1.f, 1.f));
        setEnumIfChanged("clamp", 0);
        setFloat3IfChanged("outputMinimum", Float3(0.f, 0.f, 0.f));
        setFloat3IfChanged("outputMaximum", Float3(1.f, 1.f, 1.f));
        emit view->endMacro();
    }

    // The members are compared one by one, so dragging a single handle normally requests just the
    // member it stands for.
    void onSetInputsRequested()
    {
        setComponentValue("inputMinimum", inputSliders->minimumValue());
        setComponentValue("inputMaximum", inputSliders->maximumValue());
        setComponentValue("gamma", inputSliders->middleValue());
    }

    void onSetOutputsRequested()
    {
        setComponentValue("outputMinimum", outputSliders->minimumValue());
        setComponentValue("outputMaximum", outputSliders->maximumValue());
    }

    // A hidden view ignores the signal, because showEvent generates again when the view next
    // appears.
    void onInputImageDirty()
    {
        if (view->isVisible())
            generator.generate();
    }
};

LevelsView::LevelsView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    Impl_& d = *impl_;
    d.setupUi();
    d.clampInput->setEditor(QStringLiteral("clamp"), new ClampInputEditor(tr("Clamp")));
    connectSignalsByName(d.clampInput, this);
    connect(d.component, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [&d] { d.onComponentChanged(); });
    connect(d.autoLevels, &QToolButton::clicked, this, [&d] { d.autoLevel(); });
    connect(d.invertOutput, &QToolButton::clicked, this, [&d] { d.invertOutputValues(); });
    connect(d.reset, &QToolButton::clicked, this, [&d] { d.resetValues(); });
    connect(&d.generator, &HistogramGenerator::histogramGenerated, this,
        [&d](const HistogramDataForSource& generated) { d.onHistogramGenerated(generated); });
    // Queued, so the reaction runs from the event loop after the emitter has returned, not inside
    // the generator's own call.
    connect(
        &d.generator, &HistogramGenerator::inputImageDirty, this, [&d] { d.onInputImageDirty(); },
        Qt::QueuedConnection);
    d.histogramView->setDisplayOptions(d.options);
    if (d.inputSliders) {
        d.inputSliders->setDisplayOptions(d.options);
        d.inputSliders->connectValuesChanged(this, [&d] { d.onSetInputsRequested(); });
    }
    if (d.outputSliders) {
        d.outputSliders->setDisplayOptions(d.options);
        d.outputSliders->connectValuesChanged(this, [&d] { d.onSetOutputsRequested(); });
    }
    d.histogramView->setHorizontalMargin(5);
    // No levels object is set yet, so currentValue gives 0 for the bounds. The call is still
    // needed to give the selector its first entries and the options their first mask.
    d.refresh();
}

LevelsView::~LevelsView() = default;

void LevelsView::setHistogramSource(const Object& source, int channelType)
{
    Impl_& d = *impl_;
    if (source.isValid()) {
        d.generator.setSource(source, channelType, kInputImageRenderMode);
        // A hidden view just passes the source on; showEvent starts the generation later.
        if (isVisible())
            d.generator.generate();
        return;
    }
    if (d.data.source.isValid()) {
        d.data = HistogramDataForSource();
        d.refresh();
    }
}

HistogramView* LevelsView::histogramView() const
{
    return impl_->histogramView;
}

ILevelSliders* LevelsView::inputSliders() const
{
    return impl_->inputSliders;
}

ILevelSliders* LevelsView::outputSliders() const
{
    return impl_->outputSliders;
}

ComboBox* LevelsView::componentSelector() const
{
    return impl_->component;
}

PrimitiveView* LevelsView::clampInput() const
{
    return impl_->clampInput;
}

// currentValue reads view->data(), not `object`, so the base view must hold the new object before
// it calls this.
void LevelsView::updateFromData(const Object& object)
{
    Impl_& d = *impl_;
    d.clampInput->setData(object);
    if (d.inputSliders) {
        d.inputSliders->setMinimumValue(d.currentValue("inputMinimum"));
        d.inputSliders->setMaximumValue(d.currentValue("inputMaximum"));
        d.inputSliders->setMiddleValue(d.currentValue("gamma"));
    }
    if (d.outputSliders) {
        d.outputSliders->setMinimumValue(d.currentValue("outputMinimum"));
        d.outputSliders->setMaximumValue(d.currentValue("outputMaximum"));
    }
    d.refresh();
}

void LevelsView::clearData() { }

int LevelsView::watchMode() const
{
    return 0;
}

void LevelsView::showEvent(QShowEvent* event)
{
    AbstractDataView::showEvent(event);
    // Makes up for new sources and changed input images that were not analysed while the view was
    // hidden.
    impl_->generator.generate();
}

} // namespace Qvx
