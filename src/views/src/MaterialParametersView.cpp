/*
 * Edits the sources that feed a tool's channels, in one of three modes that refresh derives anew
 * from the tool: one material for all channels, one source per channel, or a bare channel mask.
 * updateFromData runs refresh first and the channel buttons second, because the buttons read the
 * mode just chosen. User edits come from the buttons or the source selector and become requests
 * framed by one macro; the handlers do not switch the panels themselves but leave that to the next
 * refresh. Panels and buttons are cached by channel type and reused.
 */
#include "views/src/MaterialParametersView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/FlowLayout.h"
#include "paintdata/src/DataSources.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "tavrelair/src/GraphDesc.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/MaterialModeParametersView.h"
#include "views/src/ProceduralGraph.h"
#include "views/src/SourceParametersView.h"
#include "views/src/SourceReferenceView.h"
#include "views/src/SourceSelector.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

namespace Qvx {

namespace {

// How the panel presents the tool: one material source feeds the channels, each channel has a
// source of its own, or the tool has no source slot and carries just a "channelTypes" mask.
// onChannelButtonClicked picks its kind of edit by this value.
enum PanelMode
{
    MaterialMode = 0,
    SeparateChannels = 1,
    ChannelsOnly = 2,
};

// Values of a source's own mode, where 0 is unset. They are not PanelMode values: 1 is a material
// here but SeparateChannels there.
constexpr int kSourceMaterial = 1;
constexpr int kSourceSingleChannel = 2;

// Remembers whether Alt was held at the press, for the toggle that the release emits.
class ChannelToolButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    bool altPressed = false;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        altPressed = event->modifiers().testFlag(Qt::AltModifier);
        QToolButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class emits the toggle from within this call, so the flag is cleared only
        // afterwards. A toggle made from the keyboard finds it false and counts as a plain click.
        QToolButton::mouseReleaseEvent(event);
        altPressed = false;
    }
};

// One channel, given as its bit, to be switched on or off.
struct ChannelChange
{
    uint32_t channel;
    bool on;
};

// Applies the changes in order: 0x5 with 0x2 on and 0x1 off goes to 0x7, then to 0x6. Switching a
// channel to the state it already has changes nothing, which lets callers compare old and new
// masks and skip the request.
uint32_t applied(uint32_t mask, const std::vector<ChannelChange>& changes)
{
    for (const ChannelChange& change : changes)
        mask = change.on ? mask | change.channel : mask & ~change.channel;
    return mask;
}

// The range is a pair of iterators without a size, so counting takes a full walk.
int countOf(ObjectSlot::ObjectRange range)
{
    int count = 0;
    for (auto it = range.first; it != range.second; ++it)
        ++count;
    return count;
}

// Looks the text up under the context "MaterialParametersView", whereas the class's own tr() uses
// the name with its namespace, "Qvx::MaterialParametersView". A text used through both needs a
// translation entry in each context.
QString formText(const char* text)
{
    return QCoreApplication::translate("MaterialParametersView", text);
}

} // namespace

struct MaterialParametersView::Impl_
{
    QWidget* channelButtons = nullptr;
    SourceSelector* sourceSelector = nullptr;
    SourceReferenceView* referenceView = nullptr;
    QVBoxLayout* materialModeSources = nullptr;
    QVBoxLayout* sourcesParams = nullptr;
    QWidget* orWidget = nullptr;
    // One editor per channel type, created when the channel is first met in separate mode and then
    // kept. The widgets belong to their Qt parents, not to this map.
    std::map<uint32_t, SourceParametersView*> channelPanels;
    std::unique_ptr<MaterialModeParametersView> materialMode = std::make_unique<MaterialModeParametersView>();
    std::map<uint32_t, ChannelToolButton*> buttons;
    // Copies of the sources of channels switched off in separate mode, so that switching a channel
    // on again brings its settings back. They are held by this view alone, outside the tool's
    // data.
    std::map<uint32_t, Object> stash;
    // Last mode found by refresh. updateChannelButtons and the button handler rely on it instead
    // of working it out again.
    PanelMode mode = SeparateChannels;
    QPointer<FlowLayout> flow;

    void setupUi(MaterialParametersView* view)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("MaterialParametersView"));
        view->resize(588, 624);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->setWindowTitle(formText("Form"));
        auto* verticalLayout_4 = new QVBoxLayout(view);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(4);
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);
        auto* frame = new QFrame(view);
        frame->setObjectName(QStringLiteral("frame"));
        verticalLayout_4->addWidget(frame);
        auto* verticalLayout_2 = new QVBoxLayout(frame);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        verticalLayout_2->setSpacing(10);

        auto* materialModeParams = new QWidget(frame);
        materialModeParams->setObjectName(QStringLiteral("materialModeParams"));
        auto* verticalLayout_5 = new QVBoxLayout(materialModeParams);
        verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);
        verticalLayout_5->setSpacing(10);
        // The channel toggles, then each channel's value, then "Or" a material for every channel: the values
        // a stroke changes most come first and show in a dock of a laptop's height.
        channelButtons = new QWidget(frame);
        channelButtons->setObjectName(QStringLiteral("channelButtons"));
        verticalLayout_2->addWidget(channelButtons);
        sourceSelector = new SourceSelector(materialModeParams);
        sourceSelector->setObjectName(QStringLiteral("sourceSelector"));
        sourceSelector->setMode(SourceSelector::MATERIAL);
        verticalLayout_5->addWidget(sourceSelector);
        referenceView = new SourceReferenceView(materialModeParams);
        referenceView->setObjectName(QStringLiteral("referenceView"));
        verticalLayout_5->addWidget(referenceView);
        materialModeSources = new QVBoxLayout;
        materialModeSources->setObjectName(QStringLiteral("materialModeSources"));
        const QMargins margins = materialModeSources->contentsMargins();
        materialModeSources->setContentsMargins(0, margins.top(), margins.right(), margins.bottom());
        materialModeSources->setSpacing(10);
        verticalLayout_5->addLayout(materialModeSources);
        auto* spacer = new QWidget(materialModeParams);
        spacer->setObjectName(QStringLiteral("spacer"));
        verticalLayout_5->addWidget(spacer, 1);

        auto* separateModeParams = new QWidget(frame);
        separateModeParams->setObjectName(QStringLiteral("separateModeParams"));
        sourcesParams = new QVBoxLayout(separateModeParams);
        sourcesParams->setObjectName(QStringLiteral("sourcesParams"));
        sourcesParams->setContentsMargins(0, 0, 0, 0);
        sourcesParams->setSpacing(6);
        // Has to stay the last item of sourcesParams: refreshChannelPanels inserts each new panel
        // just before it.
        orWidget = new QWidget(separateModeParams);
        orWidget->setObjectName(QStringLiteral("orWidget"));
        auto* horizontalLayout = new QHBoxLayout(orWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(4);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout->addItem(new QSpacerItem(275, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* orLabel = new QLabel(formText("Or"), orWidget);
        orLabel->setObjectName(QStringLiteral("orLabel"));
        orLabel->setAlignment(Qt::AlignCenter);
        horizontalLayout->addWidget(orLabel);
        horizontalLayout->addItem(new QSpacerItem(275, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        sourcesParams->addWidget(orWidget);
        verticalLayout_2->addWidget(separateModeParams);
        // The selector lives in this lower block, under the "Or" line, and stays shown in separate
        // mode, where picking a material is the way into material mode.
        verticalLayout_2->addWidget(materialModeParams);
    }

    static Object editedStack() { return K7AppState::instance()->editedStack(); }

    // The panels stay in the map for reuse. Each is handed a null object first, so a hidden panel
    // is not left bound to the former tool.
    void hideChannelPanels()
    {
        for (auto& [type, panel] : channelPanels) {
            panel->setData(Object());
            panel->hide();
        }
    }

    // Chooses the mode from the tool's sources and shows the matching widgets; whatever the mode
    // does not use gets a null object and is hidden. An invalid tool returns at once and leaves
    // the panel and its mode as they were.
    void refresh(MaterialParametersView* view, const Object& tool)
    {
        const ToolPresenter presenter(tool);
        if (!presenter.isValid())
            return;
        auto [first, end] = presenter.sources();
        const int count = countOf(presenter.sources());
        // Normalised outside the history: an unset mode is read as what the tool's sources make of it.
        for (auto it = first; it != end; ++it) {
            // A lone source with mode 0 becomes 1, a material, while each of three such sources
            // becomes 2, a single channel. This has to come before the mode test below, which
            // would otherwise still read 0.
            SourcePresenter source(*it);
            if (source.hasMode() && source.mode() == 0)
                source.setMode(count == 1 ? kSourceMaterial : kSourceSingleChannel);
        }
        const Object candidate = count == 1 ? Object(*first) : Object();
        // Mode 1 alone does not make a material panel: a lone uniform source can carry it too,
        // after the step above, and is still edited channel by channel because it is neither
        // procedural nor a reference.
        const bool material = candidate.isValid() && SourcePresenter(candidate).mode() == kSourceMaterial;
        const bool procedural = material && candidate.is<PaintData::DataSourceProcedural>();
        const bool reference = material && !procedural && candidate.is<PaintData::DataSourceReference>();
        // The slot test tells an empty source list, which still means separate channels, from a
        // tool that has no source slot at all.
        if (procedural || reference)
            mode = MaterialMode;
        else if (presenter.sourcesSlot().isValid())
            mode = SeparateChannels;
        else
            mode = ChannelsOnly;

        if (mode == ChannelsOnly) {
            sourceSelector->hide();
            hideChannelPanels();
            materialMode->setData(Object());
            materialMode->hide();
            referenceView->setData(Object());
            referenceView->hide();
            orWidget->hide();
        } else if (procedural) {
            sourceSelector->show();
            sourceSelector->setTitle(MaterialParametersView::tr("Tavrel material mode"));
            sourceSelector->setData(candidate);
            sourceSelector->setToolTip(MaterialParametersView::tr(
                "All channels are controlled by a tavrel.\nUse the 'X' button to switch to separate channels mode"));
            hideChannelPanels();
            // Takes the tool and not the source: that view finds the procedural source itself and
            // also asks the tool about its stroke wires.
            materialMode->setData(tool);
            materialMode->show();
            referenceView->setData(Object());
            referenceView->hide();
            orWidget->hide();
        } else if (reference) {
            sourceSelector->show();
            sourceSelector->setTitle(MaterialParametersView::tr("Reference material mode"));
            sourceSelector->setData(candidate);
            sourceSelector->setToolTip(MaterialParametersView::tr(
                "All channels are controlled by a reference.\nUse the 'X' button to switch to separate channels mode"));
            hideChannelPanels();
            materialMode->setData(Object());
            materialMode->hide();
            std::vector<int> outputs;
            // Lists the channels that are both fed by the reference and present in the stack: 0x6
            // fed over a stack of 0x1 and 0x2 gives just 0x2.
            const uint32_t fed = candidate.getIntegerMember("channelTypes");
            for (const Object& channel : MaterialStackPresenter(editedStack()).channels()) {
                const int type = ChannelPresenter::create(channel).type();
                if ((fed & uint32_t(type)) != 0)
                    outputs.push_back(type);
            }
            referenceView->setOutputChannels(outputs);
            referenceView->setData(candidate);
            referenceView->show();
            orWidget->hide();
        } else {
            sourceSelector->show();
            sourceSelector->setTitle(MaterialParametersView::tr("Material mode"));
            // There is no single material to show, so the selector is emptied and serves as the
            // place to choose or drop one.
            sourceSelector->setData(Object());
            sourceSelector->setToolTip(
                MaterialParametersView::tr("Choose or drop a material here to switch to the material mode"));
            materialMode->setData(Object());
            materialMode->hide();
            referenceView->setData(Object());
            referenceView->hide();
            orWidget->show();
            refreshChannelPanels(view, tool);
        }
        // Brush tools and tools without a source slot give the selector a null object here, which
        // also clears a tool set by an earlier refresh.
        const bool anchors = mode != ChannelsOnly && !presenter.isBrushTool();
        sourceSelector->setAnchorsTool(anchors ? tool : Object());
    }

    // Walks the channels of the edited stack, creating missing panels and refreshing the others. A
    // panel whose channel has left the stack is not touched here; onMaterialChannelsListChanged
    // hides it.
    void refreshChannelPanels(MaterialParametersView* view, const Object& tool)
    {
        const ToolPresenter presenter(tool);
        for (const Object& channel : MaterialStackPresenter(editedStack()).channels()) {
            const ChannelPresenter channelPresenter = ChannelPresenter::create(channel);
            const auto type = uint32_t(channelPresenter.type());
            // A reference into the map, so the assignment below also stores the new panel there.
            SourceParametersView*& panel = channelPanels[type];
            if (!panel) {
                panel = new SourceParametersView(view);
                panel->setSourceSlot(UniformValue::channelDefault(int(type)), channelPresenter.label(), false);
                // Panels stand in the order in which their channels were first met, ahead of the
                // "Or" line. Slot and connections are set up only on creation; connecting again at
                // each refresh could forward one request several times.
                sourcesParams->insertWidget(sourcesParams->indexOf(orWidget), panel);
                connectSignalsByName(panel, view);
            } else {
                // The slot stays the same for the panel's whole life, but the channel's label may
                // have changed since.
                panel->setTitle(channelPresenter.label());
            }
            panel->setData(tool);
            // A channel of the stack without a source in this tool keeps its panel hidden; its
            // button is the way to switch it on.
            panel->setVisible(presenter.source(UniformValue::channelDefault(int(type))).isValid());
        }
    }

    // Creates missing buttons and brings text and state in line with the tool, using the mode left
    // by refresh. Hiding the buttons of absent channels is up to onMaterialChannelsListChanged.
    void updateChannelButtons(MaterialParametersView* view, const Object& tool)
    {
        const ToolPresenter presenter(tool);
        if (!presenter.isValid() || !flow)
            return;
        for (const Object& channel : MaterialStackPresenter(editedStack()).channels()) {
            const ChannelPresenter channelPresenter = ChannelPresenter::create(channel);
            const auto type = uint32_t(channelPresenter.type());
            ChannelToolButton*& button = buttons[type];
            if (!button) {
                button = new ChannelToolButton(channelButtons);
                button->setProperty("channel", type);
                button->setObjectName(QStringLiteral("channelSelector"));
                button->setCheckable(true);
                flow->addWidget(button);
                QObject::connect(button, &QToolButton::toggled, view, &MaterialParametersView::onChannelButtonClicked);
            }
            button->setText(channelPresenter.shortLabel());
            button->setToolTip(channelPresenter.label());
            // Without the block, setChecked would emit toggled and onChannelButtonClicked would
            // take this refresh for a user's edit.
            const SignalsBlocker blocker(button);
            const UniformValue slot = UniformValue::channelDefault(int(type));
            // A tool without a source slot tells its channels by its own mask; in the other modes
            // a channel is on when a source answers for it.
            button->setChecked(
                mode == ChannelsOnly ? (presenter.channelTypes() & type) != 0 : presenter.source(slot).isValid());
        }
    }

    // A stashed copy while it is still usable (the stash outlives documents), else a fresh uniform source.
    Object sourceForAddedChannel(const Object& tool, uint32_t channel)
    {
        const auto found = stash.find(channel);
        if (found != stash.end()) {
            // Taken out of the map before its validity is tested, so a copy is used at most once
            // and a dead one is dropped as well. The clone is made in the tool's context, since
            // the copy may come from another one.
            const Object stashed = found->second;
            stash.erase(found);
            if (stashed.isValid())
                return stashed.clone(tool.context());
        }
        return createUniformSource(*tool.context(), UniformValue::channelDefault(int(channel)));
    }

    // Appends a source for each channel switched on and removes those of the channels switched
    // off. As additions go to the end, the positions noted for removal stay right while the loop
    // runs.
    void editSeparateChannels(
        MaterialParametersView* view, const Object& tool, const std::vector<ChannelChange>& changes)
    {
        const ToolPresenter presenter(tool);
        const ObjectSlot slot = presenter.sourcesSlot();
        // Several channels of one source name its position once: it is removed once.
        std::set<int32_t> removals;
        for (const ChannelChange& change : changes) {
            const UniformValue key = UniformValue::channelDefault(int(change.channel));
            if (change.on) {
                emit view->add_object_requested(
                    slot.owner(), slot.memberName(), -1, sourceForAddedChannel(tool, change.channel));
                continue;
            }
            const Object source = presenter.source(key);
            // A channel that has no source needs no removal, and nothing is stashed for it.
            if (!source.isValid())
                continue;
            removals.insert(presenter.sourceLocation(key).index);
            // Copied before the removal is requested, while the source is still part of the tool.
            // A source shared by two channels leaves one copy under each of them.
            stash[change.channel] = source.clone(tool.context());
        }
        // Goes from the highest position down: with 1 and 3 to remove, taking 1 first would move
        // the other to 2.
        for (auto it = removals.rbegin(); it != removals.rend(); ++it)
            emit view->remove_object_requested(slot.owner(), slot.memberName(), *it);
    }

    // Changes which channels the single material feeds, on two levels: the source's own mask and,
    // for a procedural, the masks of its outputs. The source itself stays in place, so nothing
    // goes to the stash. A reference has no outputs here and stops after the first level.
    void editMaterial(MaterialParametersView* view, const Object& tool, const std::vector<ChannelChange>& changes)
    {
        auto [first, end] = ToolPresenter(tool).sources();
        if (first == end)
            return;
        const Object source = *first;
        const uint32_t old = source.getIntegerMember("channelTypes");
        const uint32_t now = applied(old, changes);
        if (now != old)
            emit view->set_object_primitive_requested(source, QStringLiteral("channelTypes"), Primitive(now));
        if (!source.is<PaintData::DataSourceProcedural>())
            return;
        const Object procedural = source.getObject("procedural");
        const auto outputs = int32_t(procedural.arraySize("outputs"));
        if (outputs == 0)
            return;
        ResourceTavrel* graph = proceduralGraph(procedural);
        const auto ref = ProceduralResourceRef::create(graph, editedStack());
        // Output index to its mask as read and as edited. Collecting first gives one request per
        // output: with 0x3 on output 0 and both channels switched off, the record goes from (0x3,
        // 0x3) to (0x3, 0x2) and (0x3, 0x0), and 0x0 is sent once.
        std::map<int32_t, std::pair<uint32_t, uint32_t>> records;
        for (const ChannelChange& change : changes) {
            int32_t position = -1;
            // Stops at the first match. Switching off looks for an output that feeds the channel
            // now; switching on looks for one whose identifier resolves to that channel through
            // the graph.
            for (int32_t i = 0; i < outputs && position < 0; ++i) {
                const Struct output = procedural.getStructAt("outputs", i);
                if (!change.on) {
                    if ((output.getPrimitive("channelTypes").uint32Value() & change.channel) != 0)
                        position = i;
                } else if (ref->channelTypeOf(
                               QString::fromStdString(output.getPrimitive("identifier").stringValue()), 1)
                    == change.channel) {
                    position = i;
                }
            }
            // Nothing matched: a channel switched on goes to the first output, while one switched
            // off ends in no request, because clearing a bit that output 0 does not have leaves
            // its mask as it was.
            if (position < 0)
                position = 0;
            auto record = records.find(position);
            if (record == records.end()) {
                const uint32_t types
                    = procedural.getStructAt("outputs", position).getPrimitive("channelTypes").uint32Value();
                record = records.emplace(position, std::make_pair(types, types)).first;
            }
            record->second.second = applied(record->second.second, { change });
        }
        for (const auto& [position, masks] : records) {
            if (masks.first != masks.second)
                emit view->set_struct_primitive_requested(procedural.getStructAt("outputs", position),
                    QStringLiteral("channelTypes"), Primitive(masks.second));
        }
    }

    // Empties the tool's sources, then appends each of `sources`.
    void replaceSources(MaterialParametersView* view, const Object& tool, const QList<Object>& sources)
    {
        const ToolPresenter presenter(tool);
        const ObjectSlot slot = presenter.sourcesSlot();
        // The count is taken before the first request, since the list may shrink while the loop
        // runs. Asking for position -1 each time means no index has to follow the shrinking list.
        for (int count = countOf(presenter.sources()); count > 0; --count)
            emit view->remove_object_requested(slot.owner(), slot.memberName(), -1);
        for (const Object& source : sources)
            emit view->add_object_requested(slot.owner(), slot.memberName(), -1, source);
    }
};

MaterialParametersView::MaterialParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    // Creates the widgets that the lines below configure and connect, so it has to come first.
    impl_->setupUi(this);
    // Packed from the left: spread over the width, the five toggles of a PBR stack take three rows.
    impl_->flow = new FlowLayout(impl_->channelButtons, 0, 4, 4);
    impl_->sourceSelector->setResourcesFilter(QStringLiteral("Materials picker"));
    connectSignalsByName(impl_->sourceSelector, this);
    impl_->materialMode->hide();
    impl_->orWidget->hide();
    connectSignalsByName(impl_->materialMode.get(), this);
    impl_->materialModeSources->addWidget(impl_->materialMode.get());
    connect(impl_->sourceSelector, &SourceSelector::sourcesSelected, this, &MaterialParametersView::onSourcesSelected);
    connect(impl_->sourceSelector, &SourceSelector::clearRequested, this,
        &MaterialParametersView::on_sourceSelector_clearRequested);
    connectSignalsByName(impl_->referenceView, this);
    connect(K7AppState::instance(), &K7AppState::stackChannelsListChanged, this,
        &MaterialParametersView::onMaterialChannelsListChanged);
}

MaterialParametersView::~MaterialParametersView()
{
    // The material-mode panel sits in this panel's layout: it leaves it before the layout goes.
    impl_->materialMode.reset();
}

void MaterialParametersView::updateFromData(const Object& object)
{
    // Guarded separately from the buttons, so a data error while choosing the panels still lets
    // the buttons follow the tool with the last known mode.
    runLoggingFailure(kMaterialParametersViewLog, __FILE__, __LINE__, [&] { impl_->refresh(this, object); });
    runLoggingFailure(
        kMaterialParametersViewLog, __FILE__, __LINE__, [&] { impl_->updateChannelButtons(this, object); });
}

void MaterialParametersView::clearData()
{
    impl_->hideChannelPanels();
    impl_->materialMode->setData(Object());
    impl_->materialMode->hide();
    impl_->orWidget->show();
}

int MaterialParametersView::watchMode() const
{
    return 0;
}

// Leaves material mode by giving each channel of the edited stack a uniform source of its own.
// None of these is procedural or a reference, so the next refresh picks separate channels.
void MaterialParametersView::on_sourceSelector_clearRequested()
{
    const Object tool = data();
    emit startMacro(tr("Clear material"));
    runLoggingFailure(kMaterialParametersViewLog, __FILE__, __LINE__, [&] {
        // The whole list is built before replaceSources starts removing: a data error here leaves
        // the tool's sources as they were and the macro empty.
        QList<Object> uniforms;
        const auto present = uint32_t(MaterialStackPresenter(Impl_::editedStack()).channelTypes());
        for (unsigned bit : ChannelTypeRange(present, 0x0FFFFFFF))
            uniforms << createUniformSource(*tool.context(), UniformValue::channelDefault(int(bit)));
        impl_->replaceSources(this, tool, uniforms);
    });
    emit endMacro();
}

void MaterialParametersView::onSourcesSelected(QList<Object> sources)
{
    const Object tool = data();
    emit startMacro(tr("New material"));
    runLoggingFailure(kMaterialParametersViewLog, __FILE__, __LINE__, [&] {
        const ToolPresenter presenter(tool);
        // Configured before they are requested, so each source enters the tool complete, and an
        // error at this point stops before any old source is removed. An empty list would leave
        // the tool without sources.
        for (const Object& source : sources)
            presenter.configureProceduralSource(source, ToolPresenter::ChannelSource);
        impl_->replaceSources(this, tool, sources);
    });
    emit endMacro();
}

// Runs once the button has toggled, so `checked` is already the new state. A plain click switches
// that channel alone. An Alt-click keeps the clicked channel on and switches the others off, or
// all of them on when it was the only one.
void MaterialParametersView::onChannelButtonClicked(bool checked)
{
    auto* clicked = dynamic_cast<ChannelToolButton*>(sender());
    if (!clicked)
        return;
    const uint32_t channel = clicked->property("channel").toUInt();
    std::vector<ChannelChange> changes;
    QString name;
    if (clicked->altPressed) {
        // An Alt-click that unchecked the button adds no change for its own channel: the data keep
        // the channel on, and the next refresh checks the button again.
        if (checked)
            changes.push_back({ channel, true });
        bool anyChecked = false;
        // isHidden() tells the buttons hidden for channels missing from the stack. isVisible()
        // would also be false while a parent is hidden, and so would give the wrong answer for a
        // panel that is not on screen.
        for (const auto& [type, button] : impl_->buttons)
            anyChecked = anyChecked || (!button->isHidden() && button->isChecked());
        // With A and B on and C off, an Alt-click on A unchecks its button while B is still
        // checked: target is false and B alone is switched off. A second one finds nothing
        // checked: target is true, and B and C come on.
        const bool target = !anyChecked;
        for (const auto& [type, button] : impl_->buttons) {
            if (button != clicked && !button->isHidden() && button->isChecked() != target)
                changes.push_back({ type, target });
        }
        name = target ? tr("Select all channels") : tr("Select channel alone");
    } else {
        changes.push_back({ channel, checked });
        name = checked ? tr("Add channel") : tr("Remove channel");
    }
    // Tested before startMacro, so a click that changes nothing opens no macro.
    if (changes.empty())
        return;
    const Object tool = data();
    emit startMacro(name);
    runLoggingFailure(kMaterialParametersViewLog, __FILE__, __LINE__, [&] {
        // The mode belongs to the last refresh, that is, to the tool as the user sees it when
        // clicking.
        switch (impl_->mode) {
        case SeparateChannels:
            impl_->editSeparateChannels(this, tool, changes);
            break;
        case ChannelsOnly: {
            // One mask on the tool holds all its channels: adding 0x2 to 0x5 sends 0x7 in a single
            // request, even when an Alt-click changes several channels.
            const uint32_t old = ToolPresenter(tool).channelTypes();
            const uint32_t now = applied(old, changes);
            if (now != old)
                emit set_object_primitive_requested(tool, QStringLiteral("channelTypes"), Primitive(now));
            break;
        }
        case MaterialMode:
            impl_->editMaterial(this, tool, changes);
            break;
        }
    });
    emit endMacro();
}

void MaterialParametersView::onMaterialChannelsListChanged()
{
    // A failed read gives 0, which hides every panel and button ahead of the reload.
    const auto present = uint32_t(readOrDefault(kMaterialParametersViewLog, __FILE__, __LINE__, 0,
        [] { return MaterialStackPresenter(Impl_::editedStack()).channelTypes(); }));
    // Only hides. Whether the panel of a remaining channel shows depends on the tool's sources,
    // which refreshChannelPanels checks.
    for (auto& [type, panel] : impl_->channelPanels) {
        if ((type & present) == 0)
            panel->hide();
    }
    // Set both ways, since updateChannelButtons does not bring back a button hidden here. A
    // channel new to the stack may have no button yet; updateChannelButtons makes it when the tool
    // is next shown.
    for (auto& [type, button] : impl_->buttons)
        button->setVisible((type & present) != 0);
    reloadData();
}

} // namespace Qvx
