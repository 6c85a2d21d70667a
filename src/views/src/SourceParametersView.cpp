/*
 * Shows the source that feeds one slot of a tool and turns the user's choices into edit requests.
 * setSourceSlot fixes the slot and picks the behaviour object that knows how its source is
 * replaced, cleared and filtered; without one the panel still displays but ignores picks and
 * clears. Data comes in through updateFromData to refresh, which shows the section fitting the
 * source's kind and empties the others. Edits of the tool go out as signals between startMacro and
 * endMacro. A newly picked source, by contrast, is prepared by direct writes before it is handed
 * over.
 */
#include "views/src/SourceParametersView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/Style.h"
#include "paintdata/src/DataSources.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ColorEditors.h"
#include "views/src/DynamicStrokeView.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ProceduralView.h"
#include "views/src/SourcePanelRows.h"
#include "views/src/SourceReferenceView.h"
#include "views/src/SourceSelector.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Qvx {

namespace {

using PaintData::DataSourceProcedural;
using PaintData::DataSourceReference;
using PaintData::DataSourceUniform;

QString translated(const char* text)
{
    return QCoreApplication::translate("SourceParametersView", text);
}

// Every bit for the transparency and stencil slots.
uint32_t channelTypeOf(const UniformValue& slot)
{
    return static_cast<uint32_t>(slot.channelTypes());
}

// A slot that is not a special source takes the channel role; among the special ones only the
// stencil's value is told apart, and the rest count as transparency.
ToolPresenter::SourceRole roleOf(const UniformValue& slot)
{
    if (slot.alternative() == UniformValue::SpecialSource)
        return slot.value() == UniformValue::StencilSource ? ToolPresenter::StencilSource
                                                           : ToolPresenter::TransparentSource;
    return ToolPresenter::ChannelSource;
}

bool isTransparencySlot(const UniformValue& slot)
{
    return slot == transparentSourceKey;
}

// The source the panel shows for `tool`: a grey-level tool's first source, else the slot's.
Object currentSource(const Object& tool, const UniformValue& slot, bool monoChannel)
{
    const ToolPresenter presenter(tool);
    // With monoChannel the slot is ignored as long as the tool has a source; a tool with none
    // falls through to the lookup by slot.
    if (monoChannel) {
        const auto [it, end] = presenter.sources();
        if (it != end)
            return *it;
    }
    return tool.isValid() ? presenter.source(slot) : Object();
}

// Where the slot's source lies and, when the panel shows one there, its position.
struct Place
{
    Object owner;
    std::string member;
    int32_t position = -1;
};

// The owner and member come from the slot even when no source feeds it. The position is that of
// the source actually shown, so for a grey-level tool it is the place of the first source,
// whatever channel that one feeds.
Place placeOf(const Object& tool, const UniformValue& slot, bool monoChannel)
{
    const ToolPresenter presenter(tool);
    const SourceLocation location = presenter.sourceLocation(slot);
    Place place { location.slot.owner(), location.slot.memberName().toStdString(), -1 };
    const Object shown = currentSource(tool, slot, monoChannel);
    if (shown.isValid() && place.owner.isValid())
        place.position = place.owner.indexOfObject(place.member, shown);
    return place;
}

// Differences between the stencil slot and the others.
class SourceParametersViewBehavior
{
public:
    SourceParametersViewBehavior(const UniformValue& slot, bool monoChannel)
        : slot_(slot)
        , monoChannel_(monoChannel)
    {
    }
    virtual ~SourceParametersViewBehavior() = default;
    SourceParametersViewBehavior(const SourceParametersViewBehavior&) = delete;
    SourceParametersViewBehavior& operator=(const SourceParametersViewBehavior&) = delete;

    virtual bool isColorChannel() const = 0;
    virtual bool editsOpacity() const = 0;
    virtual void clearSource(SourceParametersView* panel, const Object& tool) = 0;
    // A standard working filter's name; empty for none.
    virtual QString resourcesFilter(const Object& tool) const = 0;
    virtual void setSource(SourceParametersView* panel, const Object& tool, const Object& source) = 0;

protected:
    // Copies taken at construction, not links to the panel: a change of slot or mode needs a new
    // behaviour object, which setSourceSlot makes on every call.
    UniformValue slot_;
    bool monoChannel_;
};

class MaterialAndMaskBehavior : public SourceParametersViewBehavior
{
public:
    using SourceParametersViewBehavior::SourceParametersViewBehavior;

    bool isColorChannel() const override
    {
        // Only a slot addressed as a channel default can be a colour channel, and its value must
        // equal one of the listed ones exactly: 0x4 passes, 0x5 does not.
        if (slot_.alternative() != UniformValue::ChannelDefault)
            return false;
        switch (slot_.value()) {
        case 0x1:
        case 0x4:
        case 0x10:
        case 0x400:
        case 0x1000000:
            return true;
        default:
            return false;
        }
    }
    bool editsOpacity() const override { return isTransparencySlot(slot_); }
    void clearSource(SourceParametersView* panel, const Object& tool) override
    {
        if (!ToolPresenter(tool).isValid())
            return;
        // Clearing puts a new uniform source in place of the old one and does not leave the slot
        // empty. The validity test comes first because the tool's context is dereferenced here.
        replace(panel, tool, createUniformSource(*tool.context(), slot_));
    }
    QString resourcesFilter(const Object& tool) const override
    {
        if (isTransparencySlot(slot_))
            return QStringLiteral("Alphas picker");
        switch (ToolPresenter(tool).toolType()) {
        case ToolPresenter::Eraser:
        case ToolPresenter::Paint:
        case ToolPresenter::Projection:
        case ToolPresenter::Smudge:
        case ToolPresenter::Clone:
        case ToolPresenter::Fill:
            return QStringLiteral("Single channels picker");
        default:
            return QString();
        }
    }
    void setSource(SourceParametersView* panel, const Object& tool, const Object& source) override
    {
        replace(panel, tool, source);
    }

private:
    // The shown source leaves and the new one goes last. A slot whose channel no source feeds yet only gets
    // the append: the place of such a slot is another channel's source.
    void replace(SourceParametersView* panel, const Object& tool, const Object& source)
    {
        // The position is taken before the macro opens and before the removal shifts the list, so
        // an exception while locating the source leaves no macro open.
        const Place place = placeOf(tool, slot_, monoChannel_);
        emit panel->startMacro(translated("Set source"));
        runLoggingFailure(kSourceParamsViewLog, __FILE__, __LINE__, [&] {
            const QString member = QString::fromStdString(place.member);
            if (place.position >= 0)
                emit panel->remove_object_requested(place.owner, member, place.position);
            emit panel->add_object_requested(place.owner, member, -1, source);
        });
        // endMacro stands outside the logged block, so a block that ends early still has its macro
        // closed.
        emit panel->endMacro();
    }
};

// The stencil is a single member of the tool, not a list entry: setting it replaces the old source
// in one request, and a null object removes it. No position is looked up, so slot_ and
// monoChannel_ go unread here.
class StencilBehavior : public SourceParametersViewBehavior
{
public:
    using SourceParametersViewBehavior::SourceParametersViewBehavior;

    bool isColorChannel() const override { return false; }
    bool editsOpacity() const override { return true; }
    void clearSource(SourceParametersView* panel, const Object& tool) override
    {
        if (!ToolPresenter(tool).isValid())
            return;
        emit panel->startMacro(translated("Remove stencil"));
        emit panel->set_object_requested(tool, QStringLiteral("sourceStencil"), Object());
        emit panel->endMacro();
    }
    QString resourcesFilter(const Object&) const override { return QStringLiteral("Stencils picker"); }
    void setSource(SourceParametersView* panel, const Object& tool, const Object& source) override
    {
        emit panel->startMacro(translated("Set stencil"));
        emit panel->set_object_requested(tool, QStringLiteral("sourceStencil"), source);
        emit panel->endMacro();
    }
};

} // namespace

struct SourceParametersView::Impl_
{
    // The widgets below are raw pointers because the Qt parent tree owns them; setupUi makes them
    // all except proceduralView, which the panel's constructor adds.
    SourceParametersView* view;
    QVBoxLayout* verticalLayout_4 = nullptr;
    SourceSelector* source = nullptr;
    SourceReferenceView* referenceView = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* basicParams = nullptr;
    QWidget* colorProperty = nullptr;
    PrimitiveView* colorView = nullptr;
    QWidget* advancedParams = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* outputProperty = nullptr;
    QLabel* outputSelectorLabel_ = nullptr;
    ComboBox* outputSelector_ = nullptr;
    QVBoxLayout* proceduralLayout = nullptr;
    ProceduralView* proceduralView = nullptr;
    // Null until setSourceSlot has run, so refresh, onSourcesSelected and clear test it first.
    std::unique_ptr<SourceParametersViewBehavior> behavior;
    UniformValue slot = UniformValue::channelDefault(0);
    QString title;
    bool monoChannel = false;
    // Null until setSourceSlot is given a slot other than the stencil's, hence the test in
    // refresh.
    std::unique_ptr<DynamicStrokeView> dynamicStrokeView;

    explicit Impl_(SourceParametersView* owner)
        : view(owner)
    {
    }
    ~Impl_()
    {
        // The stroke block sits in the procedural view's layout: it goes first.
        dynamicStrokeView.reset();
    }

    void setupUi()
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("SourceParametersView"));
        view->resize(687, 573);
        view->setWindowTitle(translated("Form"));
        verticalLayout_4 = new QVBoxLayout(view);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(4);
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);
        source = new SourceSelector(view);
        source->setObjectName(QStringLiteral("source"));
        source->setMode(SourceSelector::SINGLE_CHANNEL);
        verticalLayout_4->addWidget(source);
        referenceView = new SourceReferenceView(view);
        referenceView->setObjectName(QStringLiteral("referenceView"));
        verticalLayout_4->addWidget(referenceView);

        frame = new QFrame(view);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setFrameShape(QFrame::NoFrame);
        verticalLayout_2 = new QVBoxLayout(frame);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        basicParams = new QWidget(frame);
        basicParams->setObjectName(QStringLiteral("basicParams"));
        auto* verticalLayout_3 = new QVBoxLayout(basicParams);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        const SourceValueRow value = addSourceValueRow(basicParams, verticalLayout_3);
        colorProperty = value.colorProperty;
        colorView = value.colorView;
        verticalLayout_2->addWidget(basicParams);

        advancedParams = new QWidget(frame);
        advancedParams->setObjectName(QStringLiteral("advancedParams"));
        verticalLayout = new QVBoxLayout(advancedParams);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        const SourceOutputRow output = addSourceOutputRow(advancedParams, verticalLayout, "outputSelectorLabel_");
        outputProperty = output.outputProperty;
        outputSelectorLabel_ = output.label;
        outputSelector_ = output.outputSelector;
        proceduralLayout = new QVBoxLayout;
        proceduralLayout->setObjectName(QStringLiteral("proceduralLayout"));
        const QMargins margins = proceduralLayout->contentsMargins();
        proceduralLayout->setContentsMargins(0, margins.top(), margins.right(), margins.bottom());
        verticalLayout->addLayout(proceduralLayout);
        verticalLayout_2->addWidget(advancedParams);
        verticalLayout_4->addWidget(frame);

        verticalLayout_2->setSpacing(Style::layoutSpacing());
        verticalLayout->setSpacing(Style::layoutSpacing());
        // Nested default margins put a blank band under each channel's value: the page lists a channel per
        // row, and the rows must fit a dock of a laptop's height.
        for (QLayout* nested :
            { static_cast<QLayout*>(verticalLayout_2), basicParams->layout(), static_cast<QLayout*>(verticalLayout) })
            nested->setContentsMargins(0, 0, 0, 0);
    }

    uint32_t channelType() const { return channelTypeOf(slot); }

    // The colour view's editor, made again only for another source object.
    void showValueEditor(const Object& uniform)
    {
        // A refresh of the same source returns here, so an editor the user is working in is not
        // replaced under them.
        if (colorView->data() == uniform)
            return;
        colorView->setData(uniform);
        const bool colorChannel = behavior && behavior->isColorChannel();
        // The opacity case comes first because such a slot carries every channel bit, which is no
        // single type to ask the application state about below.
        if (behavior && behavior->editsOpacity()) {
            colorView->setEditor(QStringLiteral("opacity"), new GrayScaleEditor(colorChannel, false));
            return;
        }
        K7AppState* state = K7AppState::instance();
        const int type = int(channelType());
        if (!monoChannel && state->isEditedStackChannelColor(type)) {
            auto* editor = new Color3Editor(colorChannel);
            const QString label = ChannelPresenter::createForType(type, state->editedStack()).label();
            editor->setColorDialogTitle(QStringLiteral("%1 ").arg(label) + translated("color"));
            colorView->setEditor(QStringLiteral("color"), editor);
            return;
        }
        colorView->setEditor(
            QStringLiteral("color"), new GrayScaleEditor(colorChannel && !monoChannel, type == 0x2 || type == 0x20));
    }

    // Brings every part of the panel in line with the tool. The flags start false and are raised
    // only by the branch for the source's kind, so a source of none of the three kinds ends with
    // the frame and the reference view hidden.
    void refresh(const Object& tool)
    {
        const Object current = currentSource(tool, slot, monoChannel);
        source->setData(current);
        const ToolPresenter presenter(tool);
        source->setAnchorsTool(presenter.isValid() && !presenter.isBrushTool() ? tool : Object());
        source->setResourcesFilter(behavior ? behavior->resourcesFilter(tool) : QString());

        // Clearing, filling and selecting can each emit currentIndexChanged and so run
        // onOutputChanged, which would send edit requests for a mere display update. The blocker
        // lives until the method returns.
        const SignalsBlocker blocker(outputSelector_);
        outputSelector_->clear();
        bool showOutput = false;
        bool showProcedural = false;
        bool showValue = false;
        bool showReference = false;
        if (dynamicStrokeView) {
            const bool strokes = current.is<DataSourceProcedural>() && presenter.usesStrokeWires(roleOf(slot));
            dynamicStrokeView->setData(strokes ? current : Object());
        }
        runLoggingFailure(kSourceParamsViewLog, __FILE__, __LINE__, [&] {
            if (current.is<DataSourceProcedural>()) {
                const Object procedural = current.getObject("procedural");
                proceduralView->setData(procedural);
                showProcedural = true;
                // For the slot channelDefault(0) the choice is kept as an index in the procedural,
                // the member onOutputChanged writes. Other slots use 0, which makes the first
                // output the fallback when none carries the channel.
                const uint32_t mono = slot == UniformValue::channelDefault(0)
                    ? procedural.getIntegerMember("monoChannelOutputIndex")
                    : 0;
                int selected = -1;
                const auto outputs = int32_t(procedural.arraySize("outputs"));
                for (int32_t i = 0; i < outputs; ++i) {
                    const Struct output = procedural.getStructAt("outputs", i);
                    const QString identifier = QString::fromStdString(output.getPrimitive("identifier").stringValue());
                    outputSelector_->addItem(identifier, identifier);
                    // The last match wins, so a later output carrying the channel overrides the
                    // fallback. With channel type 0x4 and outputs of 0x1, 0x4 and 0x8, index 0 is
                    // taken first through mono and then 1 through its bits. If no output has the
                    // bit, 0 stays; without outputs the selection is -1.
                    if ((output.getPrimitive("channelTypes").uint32Value() & channelType()) != 0 || uint32_t(i) == mono)
                        selected = i;
                }
                outputSelector_->setCurrentIndex(selected);
                // A single output leaves nothing to choose, so the row appears from two on.
                showOutput = outputSelector_->count() > 1;
            } else if (current.is<DataSourceUniform>()) {
                showValue = true;
                showValueEditor(current);
            } else if (current.is<DataSourceReference>()) {
                referenceView->setData(current);
                showReference = true;
            }
        });
        outputProperty->setVisible(showOutput);
        proceduralView->setVisible(showProcedural);
        if (!showProcedural)
            proceduralView->setData(Object());
        colorProperty->setVisible(showValue);
        basicParams->setVisible(showValue);
        // Besides letting go of the source, this resets what showValueEditor compares with, so the
        // next uniform source gets a new editor even if it is the one shown before.
        if (!showValue)
            colorView->setData(Object());
        referenceView->setVisible(showReference);
        if (!showReference)
            referenceView->setData(Object());
        frame->setVisible(showOutput || showProcedural || showValue || showReference);
    }
};

SourceParametersView::SourceParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    impl_->setupUi();
    connect(impl_->source, &SourceSelector::clearRequested, this, &SourceParametersView::clear);
    connect(impl_->outputSelector_, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &SourceParametersView::onOutputChanged);
    connect(impl_->source, &SourceSelector::sourcesSelected, this, &SourceParametersView::onSourcesSelected);

    impl_->proceduralView = new ProceduralView(this);
    impl_->proceduralView->setObjectName(QStringLiteral("proceduralView"));
    impl_->proceduralView->setEmbedded(true);
    // Adding it to the layout moves the view from the panel to advancedParams, the widget this
    // nested layout is installed on, so it disappears together with the frame.
    impl_->proceduralLayout->addWidget(impl_->proceduralView);

    connectSignalsByName(impl_->proceduralView, this);
    connectSignalsByName(impl_->referenceView, this);
    impl_->outputProperty->hide();
    impl_->colorProperty->hide();
    impl_->basicParams->hide();
    connectSignalsByName(impl_->colorView, this);
    connectSignalsByName(impl_->source, this);
}

// Has to stand where Impl_ is complete, since the unique_ptr deletes it. impl_ goes before the
// base class deletes the child widgets, so the stroke block is destroyed while the procedural view
// still exists.
SourceParametersView::~SourceParametersView() = default;

// Sets up what depends on the slot without reloading; the shown sections follow with the next
// refresh, for example through setTitle.
void SourceParametersView::setSourceSlot(const UniformValue& slot, const QString& title, bool monoChannel)
{
    impl_->slot = slot;
    impl_->title = title;
    impl_->source->setTitle(title);
    impl_->monoChannel = monoChannel;
    if (slot == stencilSourceKey) {
        impl_->behavior = std::make_unique<StencilBehavior>(slot, monoChannel);
    } else {
        impl_->dynamicStrokeView = std::make_unique<DynamicStrokeView>();
        impl_->proceduralView->setDynamicStrokeView(impl_->dynamicStrokeView.get());
        impl_->behavior = std::make_unique<MaterialAndMaskBehavior>(slot, monoChannel);
    }
    // Opacity slots carry every channel bit and a grey-level tool is not tied to the slot's
    // channel, so both pass 0 in place of the slot's bits. onSourcesSelected applies the same rule
    // to the binding it adds, and the two must agree.
    const bool noChannel = impl_->behavior->editsOpacity() || monoChannel;
    impl_->referenceView->setOutputChannels({ noChannel ? 0 : int(impl_->channelType()) });
}

void SourceParametersView::setTitle(const QString& title)
{
    impl_->title = title;
    impl_->source->setTitle(title);
    reloadData();
}

SourceSelector* SourceParametersView::selector() const
{
    return impl_->source;
}

void SourceParametersView::updateFromData(const Object& object)
{
    impl_->refresh(object);
}

void SourceParametersView::clearData() { }

int SourceParametersView::watchMode() const
{
    return 0;
}

// Moves the slot's channel from whichever outputs had it to the chosen one, and adds it to the
// source itself. With type 0x4 and outputs of 0x1 and 0x4, picking the first gives 0x5 and 0x0; an
// output that is not chosen and lacks the bit gets no request.
void SourceParametersView::onOutputChanged(int index)
{
    const Object tool = data();
    const uint32_t type = impl_->channelType();
    // The identifier is copied before the first request goes out, since a refresh set off by a
    // request would clear the combo box.
    const QString chosen = impl_->outputSelector_->itemData(index).toString();
    emit startMacro(translated("Set output"));
    runLoggingFailure(kSourceParamsViewLog, __FILE__, __LINE__, [&] {
        const Object source = currentSource(tool, impl_->slot, impl_->monoChannel);
        const Object procedural = source.getObject("procedural");
        emit set_object_primitive_requested(
            source, QStringLiteral("channelTypes"), Primitive(source.getIntegerMember("channelTypes") | type));
        const auto outputs = int32_t(procedural.arraySize("outputs"));
        for (int32_t i = 0; i < outputs; ++i) {
            const Struct output = procedural.getStructAt("outputs", i);
            const uint32_t types = output.getPrimitive("channelTypes").uint32Value();
            if (QString::fromStdString(output.getPrimitive("identifier").stringValue()) == chosen)
                emit set_struct_primitive_requested(output, QStringLiteral("channelTypes"), Primitive(types | type));
            else if ((types & type) != 0)
                emit set_struct_primitive_requested(output, QStringLiteral("channelTypes"), Primitive(types & ~type));
        }
        // The index is stored as unsigned, so the -1 of an empty selection must not get through.
        // refresh reads it back for the slot channelDefault(0).
        if (index >= 0)
            emit set_object_primitive_requested(
                procedural, QStringLiteral("monoChannelOutputIndex"), Primitive(uint32_t(index)));
    });
    emit endMacro();
}

// Fits a picked source to the slot and hands it over. The writes go directly to the source before
// setSource asks for it to be placed in the tool, so the request carries a finished source.
void SourceParametersView::onSourcesSelected(QList<Object> sources)
{
    if (sources.size() != 1 || !impl_->behavior)
        return;
    Object source = sources.front();
    const Object tool = data();
    const uint32_t type = impl_->channelType();
    runLoggingFailure(kSourceParamsViewLog, __FILE__, __LINE__, [&] {
        source.setPrimitive("channelTypes", Primitive(type));
        const ToolPresenter presenter(tool);
        if (!presenter.isValid())
            return;
        if (source.is<DataSourceProcedural>()) {
            const Object procedural = SourcePresenter(source).procedural();
            const auto outputs = int32_t(procedural.arraySize("outputs"));
            bool anyEqual = false;
            for (int32_t i = 0; i < outputs; ++i) {
                Struct output = procedural.getStructAt("outputs", i);
                // The test is for equality, not for a shared bit, so the source feeds this slot
                // alone. For type 0x4, outputs of 0x4, 0x5 and 0x1 become 0x4, 0 and 0; with 0x1
                // and 0x5 none is equal, both become 0 and the first is then given 0x4.
                if (output.getPrimitive("channelTypes").uint32Value() == type)
                    anyEqual = true;
                else
                    output.setPrimitive("channelTypes", Primitive(uint32_t(0)));
            }
            if (!anyEqual && outputs > 0)
                procedural.getStructAt("outputs", 0).setPrimitive("channelTypes", Primitive(type));
        } else if (source.is<DataSourceReference>()) {
            // This replaces the channel type written at the top: for a grey-level tool neither the
            // reference nor its binding names a channel.
            if (impl_->monoChannel)
                source.setPrimitive("channelTypes", Primitive(uint32_t(0)));
            const bool noChannel = impl_->behavior->editsOpacity() || impl_->monoChannel;
            addReferenceBinding(source, noChannel ? 0u : type);
        }
        presenter.configureProceduralSource(source, roleOf(impl_->slot));
        impl_->behavior->setSource(this, tool, source);
    });
}

// What clearing means depends on the slot: removal for the stencil, a new uniform source
// otherwise.
void SourceParametersView::clear()
{
    if (!impl_->behavior)
        return;
    const Object tool = data();
    runLoggingFailure(kSourceParamsViewLog, __FILE__, __LINE__, [&] { impl_->behavior->clearSource(this, tool); });
}

} // namespace Qvx
