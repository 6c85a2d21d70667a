/*
 * Shows and edits how the graph of a procedural source is fed during a stroke. updateFromData runs
 * scan, which reads the graph's inputs and sets the flags, the widgets' visibility and the
 * slider's range, and then copies the source's values into the widgets with their signals blocked.
 * User edits go the other way: a combo box or the slider calls its handler, which hands a value to
 * write. The two combo boxes share the one strokeWires number, so each handler replaces its own
 * bits and keeps the rest.
 */
#include "views/src/DynamicStrokeView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/Slider.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ProceduralGraph.h"
#include "views/src/ViewsLogChannels.h"

#include <QGridLayout>
#include <QLabel>

namespace Qvx {

namespace {

// Both seed bits together mean a new seed per stroke, 0x4 alone one per stamp, and neither a
// single seed. The pair is cleared before a new choice is set, so 0x8 cannot be left over from an
// earlier one.
constexpr uint32_t kSeedBits = 0x4 | 0x8;
constexpr uint32_t kSeedPerStamp = 0x4;
constexpr uint32_t kStampStartBit = 0x20;

// Selects the entry whose data equals value, the last one if several do. With no match, such as
// seed bits 0x8 alone, found stays -1 and the box shows no selection. toUInt lets entries stored
// as int and as unsigned compare alike.
void selectData(QComboBox* box, uint32_t value)
{
    int found = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toUInt() == value)
            found = i;
    if (box->currentIndex() != found) {
        // The box's currentIndexChanged leads to write, so an unblocked refresh would write to the
        // source it is reading.
        const SignalsBlocker blocker(box);
        box->setCurrentIndex(found);
    }
}

} // namespace

struct DynamicStrokeView::Impl_
{
    QGridLayout* attribForm = nullptr;
    QLabel* descLabel = nullptr;
    QLabel* activeWires = nullptr;
    QLabel* stampStartLabel = nullptr;
    ComboBox* stampStartCombobox = nullptr;
    Slider* stampCycleWire = nullptr;
    QLabel* randomSeedWireLabel = nullptr;
    ComboBox* randomSeedWireCombobox = nullptr;
    // Set by scan from the graph's inputs and read by hasDynamicInputs. hasStampCycleCount is true
    // only together with hasStampIndex.
    bool hasRandomSeed = false;
    bool hasTime = false;
    bool hasStampIndex = false;
    bool hasStampCycleCount = false;
    std::string url;
    // Set by the constructor before setupUi runs, which uses it as the parent of the widgets.
    DynamicStrokeView* view = nullptr;

    void setupUi()
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("dynamicStrokeView"));
        view->resize(416, 246);
        view->setWindowTitle(DynamicStrokeView::tr("Dynamic Stroke View"));
        attribForm = new QGridLayout(view);
        attribForm->setObjectName(QStringLiteral("attribForm"));
        const auto label = [&](const char* name, const QString& text) {
            auto* made = new QLabel(text, view);
            made->setObjectName(QLatin1String(name));
            return made;
        };
        descLabel = label("descLabel", DynamicStrokeView::tr("Dynamic Controls"));
        attribForm->addWidget(descLabel, 0, 0, 1, 1, Qt::AlignTop);
        activeWires = label("activeWires", QString());
        attribForm->addWidget(activeWires, 0, 1, 1, 3);
        stampStartLabel = label("stampStartLabel", DynamicStrokeView::tr("Stamp Start"));
        attribForm->addWidget(stampStartLabel, 1, 0, 1, 1);
        stampStartCombobox = new ComboBox(view);
        stampStartCombobox->setObjectName(QStringLiteral("stampStartCombobox"));
        // The item data is the bit pattern that goes into strokeWires, so the handlers and
        // selectData work on the data and do not depend on the position or text of an entry.
        stampStartCombobox->addItem(DynamicStrokeView::tr("From Beginning (0)"), 0u);
        stampStartCombobox->addItem(DynamicStrokeView::tr("From Random Index"), int(kStampStartBit));
        attribForm->addWidget(stampStartCombobox, 1, 1, 1, 3);
        stampCycleWire = new Slider(view);
        stampCycleWire->setObjectName(QStringLiteral("stampCycleWire"));
        stampCycleWire->setText(DynamicStrokeView::tr("Stamp Cycle Count"));
        // Step 1 and precision 0 keep the slider to whole stamps. 0 to 100 is the starting range,
        // which scan replaces with the graph's own limits when it finds a usable integer
        // stampCycleCount.
        stampCycleWire->setStep(1);
        stampCycleWire->setPrecision(0);
        stampCycleWire->setProperty("min", 0);
        stampCycleWire->setProperty("max", 100);
        attribForm->addWidget(stampCycleWire, 2, 0, 1, 4);
        randomSeedWireLabel = label("randomSeedWireLabel", DynamicStrokeView::tr("Random Seed Type"));
        attribForm->addWidget(randomSeedWireLabel, 3, 0, 1, 1);
        randomSeedWireCombobox = new ComboBox(view);
        randomSeedWireCombobox->setObjectName(QStringLiteral("randomSeedWireCombobox"));
        randomSeedWireCombobox->addItem(DynamicStrokeView::tr("Single"), 0u);
        randomSeedWireCombobox->addItem(DynamicStrokeView::tr("Random Per Stroke"), int(kSeedBits));
        randomSeedWireCombobox->addItem(DynamicStrokeView::tr("Random Per Stamp"), int(kSeedPerStamp));
        attribForm->addWidget(randomSeedWireCombobox, 3, 1, 1, 3);

        const QString stampTip = DynamicStrokeView::tr("Determines which index is used for the brush stroke’s first "
                                                       "stamp. ")
            + QLatin1Char('"') + DynamicStrokeView::tr("From Random Index") + QLatin1Char('"')
            + DynamicStrokeView::tr(" ensures each stroke will look different.");
        stampStartLabel->setToolTip(stampTip);
        stampStartCombobox->setToolTip(stampTip);
        stampCycleWire->setToolTip(DynamicStrokeView::tr(
            "The number of stamps inside a brush stroke that are cycled through.\nA value of 0 is effectively the "
            "same as infinity."));
        const QString seedTip = DynamicStrokeView::tr("When Seed Type is set to ") + QLatin1Char('"')
            + DynamicStrokeView::tr("Single") + QLatin1Char('"')
            + DynamicStrokeView::tr(" the seed is determined by a single integer.\nWhen set to ") + QLatin1Char('"')
            + DynamicStrokeView::tr("Random (...)") + QLatin1Char('"')
            + DynamicStrokeView::tr(
                " a new random seed is created by Tavrel Limnex for every stroke or stamp inside a stroke.");
        randomSeedWireLabel->setToolTip(seedTip);
        randomSeedWireCombobox->setToolTip(seedTip);
    }

    // Scans the graph the source names, when it names another one than last time.
    void scan(const Object& source)
    {
        const Object procedural = source.getObject("procedural");
        const std::string next = procedural.getByteArray("urlToTvsRes");
        if (next == url)
            return;
        hasRandomSeed = hasTime = hasStampIndex = hasStampCycleCount = false;
        ResourceTavrel* graph = proceduralGraph(procedural);
        if (!graph)
            return;
        // The read lock has to last until the slider's limits are set, because cycleCount points
        // into the graph's own input list.
        const ResourceLockGuard guard(ResourceLockGuard::Read, graph);
        const TavrelAir::InputDescBase* cycleCount = nullptr;
        if (guard.isLocked()) {
            for (const auto& input : graph->graphDesc().inputs) {
                if (!input)
                    continue;
                const TavrelAir::string& id = input->identifier;
                // Each flag is combined with its old value so that a later input does not clear
                // what an earlier one set.
                hasRandomSeed = hasRandomSeed || id == "$randomseed";
                hasTime = hasTime || id == "$time";
                hasStampIndex = hasStampIndex || id == "stampIndex";
                if (id == "stampCycleCount")
                    cycleCount = input.get();
            }
        }
        // Decided after the loop because the two inputs can come in either order; stampCycleCount
        // without stampIndex does not count.
        hasStampCycleCount = cycleCount && hasStampIndex;
        {
            // New limits may move the slider's value, and its valueChanged would end in a write to
            // the source.
            const SignalsBlocker blocker(stampCycleWire);
            // type is tested before the cast because static_cast makes no check of its own; any
            // other type gets the range 0 to 100.
            if (hasStampCycleCount && cycleCount->type == TavrelAir::Integer) {
                const auto& integer = static_cast<const TavrelAir::InputDescNumerical<int>&>(*cycleCount);
                stampCycleWire->setMin(integer.minValue);
                stampCycleWire->setMax(integer.maxValue);
            } else {
                stampCycleWire->setMin(0);
                stampCycleWire->setMax(100);
            }
        }
        url = next;
        QStringList present;
        if (hasRandomSeed)
            present << DynamicStrokeView::tr("Random Seed");
        if (hasTime)
            present << DynamicStrokeView::tr("Time");
        if (hasStampIndex)
            present << DynamicStrokeView::tr("Stamp Index");
        // A graph with $randomseed and $time shows "Random Seed, Time"; one with none of the three
        // inputs shows an empty text.
        activeWires->setText(present.join(QStringLiteral(", ")));
        randomSeedWireLabel->setVisible(hasRandomSeed);
        randomSeedWireCombobox->setVisible(hasRandomSeed);
        stampStartLabel->setVisible(hasStampIndex);
        stampStartCombobox->setVisible(hasStampIndex);
        stampCycleWire->setVisible(hasStampIndex);
    }

    // Applied at once, outside the undo history.
    void write(const char* member, uint32_t value, const QString& macro)
    {
        const Object source = view->data();
        if (!source.isValid())
            return;
        try {
            // This modifier is local and is given no undo stack, which is what keeps the change
            // out of the history.
            DataModifier modifier;
            modifier.startMacro(macro);
            modifier.setPrimitive(source, QString::fromLatin1(member), Primitive(value));
            modifier.endMacro();
        } catch (const DataException& error) {
            logCaught(kDynamicStrokeViewLog, __FILE__, __LINE__, error);
        }
    }

    // The whole bit field of the view's current data, not just the seed part; callers check that
    // data() is valid first.
    uint32_t wires() const { return view->data().getPrimitive("strokeWires").uint32Value(); }

    void onSeedWire()
    {
        if (!view->data().isValid())
            return;
        const uint32_t chosen = randomSeedWireCombobox->currentData().toUInt();
        // Clears the seed bits, then sets the chosen ones: 0x2C with Random Per Stamp becomes 0x20
        // | 0x4 = 0x24, so the stamp start bit is kept.
        write("strokeWires", chosen | (wires() & ~kSeedBits), DynamicStrokeView::tr("Random seed wired to stroke"));
        emit view->strokeWireChanged();
    }

    void onStampStart()
    {
        if (!view->data().isValid())
            return;
        const uint32_t chosen = stampStartCombobox->currentData().toUInt();
        // The same exchange for a single bit: 0x0C with From Random Index becomes 0x2C, and 0x2C
        // with From Beginning goes back to 0x0C.
        write("strokeWires", chosen | (wires() & ~kStampStartBit),
            DynamicStrokeView::tr("Change dynamic index stamp start"));
        emit view->strokeWireChanged();
    }

    void onCycleCount(int value)
    {
        // A negative value would wrap in the unsigned cast, -1 to 4294967295, so it is raised to 0
        // first, the value the tool tip describes as the same as infinity.
        write("stampCycleCount", uint32_t(std::max(value, 0)), DynamicStrokeView::tr("Cycle count update"));
    }
};

DynamicStrokeView::DynamicStrokeView(QWidget* parent)
    : IDynamicStrokeView(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    d.view = this;
    d.setupUi();
    // Connected only after setupUi, because the first addItem moves a box from index -1 to 0 and
    // emits currentIndexChanged. The lambdas can hold d by reference since Impl_ lives on the heap
    // and is not replaced.
    connect(
        d.randomSeedWireCombobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [&d] { d.onSeedWire(); });
    connect(
        d.stampStartCombobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [&d] { d.onStampStart(); });
    connect(
        d.stampCycleWire, QOverload<int>::of(&Slider::valueChanged), this, [&d](int value) { d.onCycleCount(value); });
}

DynamicStrokeView::~DynamicStrokeView() = default;

bool DynamicStrokeView::hasDynamicInputs() const
{
    const Impl_& d = *impl_;
    // Answers from the flags of the last scan, so it is false until updateFromData has seen a
    // source.
    return d.hasRandomSeed || d.hasTime || d.hasStampIndex || d.hasStampCycleCount;
}

bool DynamicStrokeView::isRandomSeedWired() const
{
    try {
        // 0x4 is set in both random modes, so testing it alone covers per stroke (0x0C) and per
        // stamp (0x04). A failed read is logged and counts as not wired.
        return data().isValid() && (impl_->wires() & kSeedPerStamp) != 0;
    } catch (const DataException& error) {
        logCaught(kDynamicStrokeViewLog, __FILE__, __LINE__, error);
        return false;
    }
}

QLabel* DynamicStrokeView::activeWires() const
{
    return impl_->activeWires;
}

QComboBox* DynamicStrokeView::randomSeedWire() const
{
    return impl_->randomSeedWireCombobox;
}

QComboBox* DynamicStrokeView::stampStart() const
{
    return impl_->stampStartCombobox;
}

Slider* DynamicStrokeView::stampCycleWire() const
{
    return impl_->stampCycleWire;
}

void DynamicStrokeView::updateFromData(const Object& source)
{
    Impl_& d = *impl_;
    // Without a source, or with another type of source, the widgets keep what they last showed.
    if (!source.isValid() || source.typeName() != "DataSourceProcedural")
        return;
    try {
        // scan comes first because it sets the slider's limits, and the value below has to be set
        // against the new ones.
        d.scan(source);
        {
            const SignalsBlocker blocker(d.stampCycleWire);
            d.stampCycleWire->setValue(double(source.getPrimitive("stampCycleCount").uint32Value()));
        }
        const uint32_t wires = d.wires();
        // Each box gets only its own bits: 0x2C selects Random Per Stroke through 0x0C and From
        // Random Index through 0x20.
        selectData(d.randomSeedWireCombobox, wires & kSeedBits);
        selectData(d.stampStartCombobox, wires & kStampStartBit);
    } catch (const DataException& error) {
        logCaught(kDynamicStrokeViewLog, __FILE__, __LINE__, error);
    }
}

void DynamicStrokeView::clearData() { }

int DynamicStrokeView::watchMode() const
{
    return 1;
}

} // namespace Qvx
