/*
 * Edits a compare mask: two operands, an operation, a channel, and the tolerance, hardness and
 * constant that go with them, above a histogram of both operands. Control runs in a loop: a widget
 * signal writes one field of the shown object through the modifier, and refresh() copies the
 * stored values back into the widgets with their signals blocked. Each operand has its own
 * generator, whose results arrive by signal and are merged into one histogram. Work is held back
 * while the view is hidden: sources are still set, but generating and drawing wait for
 * showEvent().
 */
#include "views/src/EffectCompareOpView.h"

#include "data/src/DataException.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/KindOf.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/Style.h"
#include "log/src/LogManager.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/Histogram.h"
#include "views/src/HistogramComponent.h"
#include "views/src/HistogramDataForSource.h"
#include "views/src/HistogramDisplayOptions.h"
#include "views/src/HistogramGenerator.h"
#include "views/src/HistogramView.h"
#include "views/src/LayerPropertiesForm.h"
#include "views/src/ViewsLogChannels.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

constexpr int kConstant = 2;
// Matches none of the operand values 0 to 3, so the first refresh() always finds a change and
// draws or marks the histogram pending.
constexpr int kNoOperand = 4;
// Half the width of the bar that stands for a constant. A single value has no width of its own, so
// the bar is widened by 1/256 on either side.
constexpr float kConstantHalfWidth = 0.00390625f;

// One entry of the operation menu. The value is what is stored in the object's "operation" field
// and carried as the menu action's data.
struct Operation
{
    int value;
    const char* text;
    const char* menuIcon;
    const char* buttonIcon;
};
// The order here is the order in the menu and differs from the stored values (1, 0, 2), so look
// entries up by value and not by index.
const Operation kOperations[] = {
    { 1, QT_TRANSLATE_NOOP("Qvx::EffectCompareOpView::Impl_", "(lesser than)"), "style:ImagesGUI/icon_lesser.svg",
        "style:ImagesGUI/dropdown_lesser.svg" },
    { 0, QT_TRANSLATE_NOOP("Qvx::EffectCompareOpView::Impl_", "(within tolerance)"), "style:ImagesGUI/icon_approx.svg",
        "style:ImagesGUI/dropdown_approx.svg" },
    { 2, QT_TRANSLATE_NOOP("Qvx::EffectCompareOpView::Impl_", "(greater than)"), "style:ImagesGUI/icon_greater.svg",
        "style:ImagesGUI/dropdown_greater.svg" },
};

} // namespace

// Holds the widgets, the last drawn state and both histogram sources. It is the context object of
// most connections, so those end when it is destroyed, before the base class deletes the child
// widgets.
class EffectCompareOpView::Impl_ : public QObject
{
public:
    // One operand's histogram source. The connections in build() capture the address of a Side, so
    // the two must stay plain members that never move.
    struct Side
    {
        HistogramGenerator generator;
        // Null until the generator delivers its first result; updateHistogram() leaves out a
        // non-constant side while this is null.
        QSharedPointer<Histogram> latest;
    };

    explicit Impl_(EffectCompareOpView* owner)
        : view(owner)
        , options(QSharedPointer<HistogramDisplayOptions>::create())
    {
        // Done here so that it precedes build(), which connects the signal carrying this type.
        registerHistogramDataForSource();
    }

    // Creates the widgets first, then connects them, then fills the channel list. Items added to
    // the operand lists before the connections exist cannot trigger an edit.
    void build()
    {
        view->setObjectName(QStringLiteral("EffectCompareOpView"));
        view->setWindowTitle(EffectCompareOpView::tr("Layer properties"));
        QVBoxLayout* column = buildScrolledColumn(view);
        QWidget* content = column->parentWidget();
        const auto title = [&](const char* name, const QString& text) {
            auto* made = new GroupTitle(content);
            made->setObjectName(QLatin1String(name));
            made->setTitle(text);
            column->addWidget(made);
        };
        title("compareop_label", EffectCompareOpView::tr("COMPARE MASK"));
        auto* vboxArea = new QWidget(content);
        vboxArea->setObjectName(QStringLiteral("vboxArea"));
        column->addWidget(vboxArea);
        auto* separator = new QFrame(content);
        separator->setObjectName(QStringLiteral("horizontal_separator"));
        separator->setFrameShape(QFrame::HLine);
        separator->setFrameShadow(QFrame::Sunken);
        column->addWidget(separator);
        title("hist_label", EffectCompareOpView::tr("SOURCE CHANNELS HISTOGRAM"));
        histogramView = new HistogramView(content);
        histogramView->setObjectName(QStringLiteral("histogramView"));
        histogramView->setDisplayOptions(options);
        histogramView->setFlags(3);
        column->addWidget(histogramView);
        auto* stretch = new QWidget(content);
        stretch->setObjectName(QStringLiteral("widget"));
        // The empty widget has the stretch factor, so it takes the spare height and keeps the rows
        // above it packed at the top.
        column->addWidget(stretch, 1);

        auto* grid = new QGridLayout(vboxArea);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(Style::layoutSpacing());
        grid->setContentsMargins(0, 0, 0, 0);
        const auto label = [&](const char* name, const QString& text) {
            auto* made = new QLabel(text, vboxArea);
            made->setObjectName(QLatin1String(name));
            return made;
        };
        const auto slider = [&](const char* name) {
            auto* made = new Slider(vboxArea);
            made->setObjectName(QLatin1String(name));
            made->setMax(1);
            return made;
        };
        labelLayerChannel = label("labelLayerChannel", EffectCompareOpView::tr("Channel"));
        layerChannel = new ComboBox(vboxArea);
        layerChannel->setObjectName(QStringLiteral("layerChannel"));
        operandLabel = label("operandLabel", QStringLiteral("Compare"));
        auto* operandWidget = new QWidget(vboxArea);
        operandWidget->setObjectName(QStringLiteral("operandWidget"));
        labelConstantValue = label("labelConstantValue", EffectCompareOpView::tr("Constant"));
        constantValue = slider("constantValue");
        // The editor accepts -1000 to 1000 although the slider's own maximum stays at 1, so
        // constants outside the usual range can still be entered.
        constantValue->setEditorMin(-1000);
        constantValue->setEditorMax(1000);
        labelTolerance = label("labelTolerance", EffectCompareOpView::tr("Tolerance"));
        tolerance = slider("tolerance");
        labelHardness = label("labelHardness", EffectCompareOpView::tr("Hardness"));
        hardness = slider("hardness");
        labelSameOperand = label("labelSameOperand",
            EffectCompareOpView::tr("* The operands are the same, resulting in either a white or black mask."));
        labelSameOperand->setWordWrap(true);
        grid->addWidget(labelLayerChannel, 0, 0);
        grid->addWidget(layerChannel, 0, 1);
        grid->addWidget(operandLabel, 1, 0);
        grid->addWidget(operandWidget, 1, 1);
        grid->addWidget(labelConstantValue, 2, 0);
        grid->addWidget(constantValue, 2, 1);
        grid->addWidget(labelTolerance, 3, 0);
        grid->addWidget(tolerance, 3, 1);
        grid->addWidget(labelHardness, 4, 0);
        grid->addWidget(hardness, 4, 1);
        grid->addWidget(labelSameOperand, 5, 0, 1, 2);

        auto* operands = new QHBoxLayout(operandWidget);
        operands->setObjectName(QStringLiteral("operandsLayout"));
        operands->setSpacing(4);
        operands->setContentsMargins(0, 0, 0, 0);
        const auto operand = [&](const char* layoutName, const char* barName, const char* comboName) {
            auto* layout = new QHBoxLayout();
            layout->setObjectName(QLatin1String(layoutName));
            layout->setSpacing(0);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* bar = new QFrame(operandWidget);
            bar->setObjectName(QLatin1String(barName));
            layout->addWidget(bar);
            auto* combo = new ComboBox(operandWidget);
            combo->setObjectName(QLatin1String(comboName));
            layout->addWidget(combo);
            operands->addLayout(layout);
            addOperandItems(combo);
            return combo;
        };
        operandLeft = operand("operandLeftLayout", "operandLeftColorId", "operandLeft");
        operation = new QToolButton(operandWidget);
        operation->setObjectName(QStringLiteral("operation"));
        operation->setPopupMode(QToolButton::InstantPopup);
        operands->addWidget(operation);
        operandRight = operand("operandRightLayout", "operandRightColorId", "operandRight");
        auto* menu = new QMenu(operation);
        for (const Operation& entry : kOperations) {
            QAction* action = menu->addAction(QIcon(QLatin1String(entry.menuIcon)), tr(entry.text));
            action->setData(entry.value);
        }
        operation->setMenu(menu);

        // From here on a change of index writes to the object, so code that sets these lists from
        // stored data must block their signals first.
        connect(operandLeft, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
            setEnumValue(tr("Change left operand"), "operandLeft", operandLeft->itemData(index).toInt());
        });
        connect(operandRight, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
            setEnumValue(tr("Change right operand"), "operandRight", operandRight->itemData(index).toInt());
        });
        // Choosing an entry only stores its value. The button's icon is set in refresh(), from
        // what the object then holds.
        connect(menu, &QMenu::triggered, this,
            [this](QAction* action) { setEnumValue(tr("Change operation"), "operation", action->data().toInt()); });
        connect(tolerance, qOverload<double>(&Slider::valueChanged), this,
            [this](double value) { setDoubleValue(tr("Change tolerance"), "tolerance", value); });
        connect(hardness, qOverload<double>(&Slider::valueChanged), this,
            [this](double value) { setDoubleValue(tr("Change hardness"), "hardness", value); });
        connect(constantValue, qOverload<double>(&Slider::valueChanged), this,
            [this](double value) { setDoubleValue(tr("Change constant value"), "constantValue", value); });
        connect(layerChannel, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            setPrimitive(tr("Change compare mask channel"), "layerChannel",
                Primitive(PaintData::EnumBase(layerChannel->currentData().toUInt())));
        });
        // A change in the stack's channels reloads the view, and refresh() then rebuilds the
        // channel list.
        connect(K7AppState::instance(), &K7AppState::stackChannelsListChanged, view, &AbstractDataView::reloadData);
        for (Side* side : { &left, &right }) {
            connect(&side->generator, &HistogramGenerator::histogramGenerated, this,
                [this, side](const HistogramDataForSource& result) {
                    side->latest = result.histogram;
                    updateHistogram();
                });
            // Queued, so the recomputation starts from the event loop and not inside the
            // generator's own emit.
            connect(&side->generator, &HistogramGenerator::inputImageDirty, this, &Impl_::onInputImageDirty,
                Qt::QueuedConnection);
        }
        // With a null object the stored channel counts as 0, which gives the list its entries
        // before any object is shown.
        fillChannels(Object());
    }

    // The item data are the stored operand values and do not follow the row order: "This Mask" is
    // 3 in the third row and "Constant" is 2 in the fourth. Selection therefore goes through
    // findData().
    void addOperandItems(ComboBox* combo)
    {
        combo->addItem(QIcon(), tr("Layers Below"), 0);
        combo->addItem(QIcon(), tr("This Layer"), 1);
        combo->addItem(QIcon(), tr("This Mask"), 3);
        combo->addItem(QIcon(), tr("Constant"), 2);
    }

    // All edits end here. The target is looked up at the moment of the edit, so it is the object
    // shown now; with none shown the edit is dropped, and a failure is logged.
    void setPrimitive(const QString& message, const char* field, const Primitive& value)
    {
        const Object shown = view->data();
        if (shown.isValid())
            QVX_RUN_LOGGED(kCompareMaskViewLog, modifier.setPrimitive(shown, QLatin1String(field), value, message));
    }
    void setEnumValue(const QString& message, const char* field, int value)
    {
        setPrimitive(message, field, Primitive(PaintData::EnumBase(value)));
    }
    void setDoubleValue(const QString& message, const char* field, double value)
    {
        setPrimitive(message, field, Primitive(float(value)));
    }

    // The stored operation; 0 when it cannot be read.
    int operationOf(const Object& object) const
    {
        int value = 0;
        if (!runLoggingFailure(kCompareMaskViewLog, __FILE__, __LINE__,
                [&] { value = int(object.getPrimitive("operation").enumValue().value); }))
            return 0;
        return value;
    }

    // Rebuilds the list from the edited stack and selects the object's stored channel. If that
    // channel is not in the stack, findData() gives -1 and the list shows no selection, while the
    // stored value stays as it is.
    void fillChannels(const Object& object)
    {
        // Clearing and refilling changes the current index; unblocked, that would write a channel
        // into the object.
        const SignalsBlocker blocker(layerChannel);
        layerChannel->clear();
        for (const Object& channel : MaterialStackPresenter(K7AppState::instance()->editedStack()).channels()) {
            const ChannelPresenter presenter = ChannelPresenter::create(channel);
            if (presenter.isValid())
                layerChannel->addItem(presenter.label(), uint(presenter.type()));
        }
        const uint stored = object.isValid() ? uint(object.getPrimitive("layerChannel").enumValue().value) : 0;
        layerChannel->setCurrentIndex(layerChannel->findData(stored));
    }

    // Brings widgets and histogram in line with the object. The sliders are set before
    // updateHistogram() runs, because sideComponent() reads the constant from its slider.
    void refresh(const Object& object)
    {
        // Comes first so that later edits land on the undo stack belonging to this object.
        modifier.setUndoStack(K7AppState::instance()->undoStackFor(object));
        const auto* compare = object.as<PaintData::DataActionFilterCompareOp>();
        const int leftOperand = int(compare->operandLeft);
        const int rightOperand = int(compare->operandRight);
        {
            // Without the blockers, merely showing an object would write its operands back as new
            // edits.
            const SignalsBlocker l(operandLeft), r(operandRight);
            operandLeft->setCurrentIndex(operandLeft->findData(leftOperand));
            operandRight->setCurrentIndex(operandRight->findData(rightOperand));
        }
        const int op = operationOf(object);
        QIcon icon;
        for (const Operation& entry : kOperations)
            if (entry.value == op)
                icon = QIcon(QLatin1String(entry.buttonIcon));
        operation->setIcon(icon);
        fillChannels(object);
        {
            const SignalsBlocker h(hardness), t(tolerance), c(constantValue);
            hardness->setValue(compare->hardness);
            tolerance->setValue(compare->tolerance);
            constantValue->setValue(compare->constantValue);
        }
        updateVisibility();
        point(left, object, leftOperand, uint(compare->layerChannel));
        point(right, object, rightOperand, uint(compare->layerChannel));
        const float constant = compare->constantValue;
        // The constant counts only when an operand uses it. With operands 0 and 1, moving it from
        // 0.2 to 0.7 redraws nothing; with 0 and 2 it does. Returning early loses no generated
        // result, since each one redraws when it arrives.
        const bool unchanged = leftOperand == shownLeft && rightOperand == shownRight
            && ((leftOperand != kConstant && rightOperand != kConstant) || constant == shownConstant);
        if (unchanged)
            return;
        shownLeft = leftOperand;
        shownRight = rightOperand;
        shownConstant = constant;
        if (view->isVisible())
            updateHistogram();
        else
            pending = true;
    }

    // Sets what a side measures: the effect itself for operand 3, otherwise its enclosing layer
    // with the chosen channel, where the last argument is 2 for "This Layer" and 1 for "Layers
    // Below". A constant needs no source. A hidden view starts nothing, as showEvent() launches
    // the generators.
    void point(Side& side, const Object& object, int operand, uint channel)
    {
        if (operand == kConstant)
            return;
        if (operand == 3) {
            side.generator.setSource(object, 0, 1);
        } else {
            const Object layer
                = findAncestor(object, [](const Object& o) { return isKindOf<PaintData::DataLayerBase>(o); });
            side.generator.setSource(layer, int(channel), operand == 1 ? 2 : 1);
        }
        if (view->isVisible())
            side.generator.generate();
    }

    // Works from the current list entries, so refresh() must set them first. For operands 0 and 2
    // the channel is enabled, the constant row is shown and the note about equal operands is
    // hidden; for 3 and 3 the channel is disabled and the note appears, with a matching asterisk
    // on the label.
    void updateVisibility()
    {
        const int l = operandLeft->currentData().toInt();
        const int r = operandRight->currentData().toInt();
        const bool layerOperand = l == 0 || l == 1 || r == 0 || r == 1;
        labelLayerChannel->setEnabled(layerOperand);
        layerChannel->setEnabled(layerOperand);
        const bool constant = l == kConstant || r == kConstant;
        labelConstantValue->setVisible(constant);
        constantValue->setVisible(constant);
        const bool withinTolerance = operationOf(view->data()) == 0;
        labelTolerance->setVisible(withinTolerance);
        tolerance->setVisible(withinTolerance);
        labelSameOperand->setVisible(l == r);
        operandLabel->setText(
            l == r ? tr("Compare <font color='%1'>*</font>").arg(Style::roleColor(0).name()) : tr("Compare"));
    }

    // Gives the histogram part to draw for one side. A constant of 0.5 becomes a single full bin
    // from 0.49609375 to 0.50390625; a side without a usable result gives an empty component.
    HistogramComponent sideComponent(const Side& side, int operand) const
    {
        if (operand == kConstant) {
            HistogramComponent bar;
            const float c = float(constantValue->value());
            bar.bins = { 1 };
            bar.rangeMin = c - kConstantHalfWidth;
            bar.rangeMax = c + kConstantHalfWidth;
            bar.displayMaximum = 1;
            return bar;
        }
        // Component 3 of the latest result: the measured channel's luminance.
        return side.latest && side.latest->componentCount() > 3 ? side.latest->componentAt(3) : HistogramComponent();
    }

    // Merges both sides into one histogram. The mask bit matches the slot: 2 is bit 1 for
    // components[1], 4 is bit 2 for components[2]. A left side alone gives mask 2, both give 6.
    void updateHistogram()
    {
        pending = false;
        const int a = (left.latest || shownLeft == kConstant) ? 2 : 0;
        const int b = (right.latest || shownRight == kConstant) ? 4 : 0;
        if ((a | b) == 0) {
            // Nothing to draw yet: both components stay selected over a range of 0 to 1, and the
            // view is handed a null histogram.
            options->setComponent(6);
            options->setRange(0.f, 1.f);
            combined.reset();
        } else {
            options->setComponent(a | b);
            std::vector<HistogramComponent> components(5);
            if (a)
                components[1] = sideComponent(left, shownLeft);
            if (b)
                components[2] = sideComponent(right, shownRight);
            combined = QSharedPointer<Histogram>::create(components);
            // Uses the same mask as the display, so the axis is fitted to the sides that are
            // drawn.
            const auto [low, high] = combined->valueRange(a | b);
            options->setRange(low, high);
        }
        histogramView->setHistogram(combined);
    }

    // Ignored while hidden, because showEvent() recomputes both sides anyway.
    void onInputImageDirty()
    {
        if (view->isVisible())
            launchHistogramsComputation();
    }

    // Skips constant sides, whose bar is built directly in sideComponent().
    void launchHistogramsComputation()
    {
        if (shownLeft != kConstant)
            left.generator.generate();
        if (shownRight != kConstant)
            right.generator.generate();
    }

    EffectCompareOpView* view;
    DataModifier modifier;
    // Shared with histogramView, so changes made in updateHistogram() reach the widget through the
    // same object.
    QSharedPointer<HistogramDisplayOptions> options;
    Side left;
    Side right;
    QSharedPointer<Histogram> combined;
    // The operands and constant last taken over by refresh(), kept to detect changes and to tell
    // updateHistogram() which sides are constants.
    int shownLeft = kNoOperand;
    int shownRight = kNoOperand;
    float shownConstant = 0.f;
    // Set when a change arrives while the view is hidden, and cleared by updateHistogram().
    bool pending = false;

    ComboBox* layerChannel = nullptr;
    ComboBox* operandLeft = nullptr;
    ComboBox* operandRight = nullptr;
    QToolButton* operation = nullptr;
    Slider* constantValue = nullptr;
    Slider* tolerance = nullptr;
    Slider* hardness = nullptr;
    QLabel* labelLayerChannel = nullptr;
    QLabel* operandLabel = nullptr;
    QLabel* labelConstantValue = nullptr;
    QLabel* labelTolerance = nullptr;
    QLabel* labelHardness = nullptr;
    QLabel* labelSameOperand = nullptr;
    HistogramView* histogramView = nullptr;
};

EffectCompareOpView::EffectCompareOpView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    // Runs after impl_ is assigned, since the overrides that the connected signals can lead to
    // dereference it.
    impl_->build();
}

// Defined here, where Impl_ is a complete type, as the unique_ptr needs that to delete it.
EffectCompareOpView::~EffectCompareOpView() = default;

// Catches up on work put off while hidden. A pending change is drawn at once from the results at
// hand, and newly generated ones redraw as they come in.
void EffectCompareOpView::showEvent(QShowEvent* event)
{
    AbstractDataView::showEvent(event);
    impl_->launchHistogramsComputation();
    if (impl_->pending)
        impl_->updateHistogram();
}

void EffectCompareOpView::updateFromData(const Object& object)
{
    // A null or foreign object would escape into the watcher's slot: logged, the widgets kept.
    QVX_RUN_LOGGED(kCompareMaskViewLog, impl_->refresh(object));
}

} // namespace Qvx
