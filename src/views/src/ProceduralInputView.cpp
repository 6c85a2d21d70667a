/*
 * Builds the panel of one image input and turns its gestures into edit requests. Data comes in
 * through updateFromData, which hands the source to the selector, then lets refreshSource show the
 * widgets for that kind of source and refreshVisibility show or hide the panel. Edits go the other
 * way: clear and onSourcesSelected end in store, while onOutputChanged emits a macro of its own.
 * refreshSource blocks the output combo box while filling it, which keeps a load from being taken
 * for a user's choice. setInput and setTweaksDelegate belong before setData, because the load
 * reads what they store.
 */
#include "views/src/ProceduralInputView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/KindOf.h"
#include "datautils/src/SourceBuilders.h"
#include "k7widgets/src/ComboBox.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataSources.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ColorEditors.h"
#include "views/src/ITavrelTweaksDelegate.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ProceduralView.h"
#include "views/src/SourcePanelRows.h"
#include "views/src/SourceReferenceView.h"
#include "views/src/SourceSelector.h"
#include "views/src/ViewsLogChannels.h"
#include "k7widgets/src/ColorButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace Qvx {

namespace {

using PaintData::DataSourceProcedural;
using PaintData::DataSourceReference;
using PaintData::DataSourceUniform;

// The channel an image input reads of the source that feeds it.
constexpr uint32_t kDiffuse = 0x1000000;

struct ProceduralSourceOutputVisitor
{
    virtual ~ProceduralSourceOutputVisitor() = default;
    virtual void visitOutput(uint32_t inputChannelType, int index, const QString& identifier, uint32_t outputChannelTypes)
        = 0;
};

// Lists the outputs in the combo box and remembers the one routed to the input's channel.
struct OutputListing : ProceduralSourceOutputVisitor
{
    explicit OutputListing(QComboBox* box)
        : combo(box)
    {
    }
    void visitOutput(uint32_t inputChannelType, int index, const QString& identifier, uint32_t outputChannelTypes) override
    {
        // The identifier is kept as item data as well as text, because onOutputChanged finds the
        // chosen output through itemData.
        combo->addItem(identifier, identifier);
        // The whole value has to be equal, not just share a bit, and a later match replaces an
        // earlier one. With an input channel of 0x1000000 and outputs of 0, 0x1000000 and 0,
        // `routed` ends as 1.
        if (outputChannelTypes == inputChannelType)
            routed = index;
    }
    QComboBox* combo;
    // Stays -1 when no output matches, which setCurrentIndex takes as no selection.
    int routed = -1;
};

// Visible unless a description says otherwise: a null description and a missing "visible" option
// both count as visible.
bool visibleBy(const TweakDescPtr& desc)
{
    return !desc || desc->options().value(QStringLiteral("visible"), true).toBool();
}

} // namespace

// Not a moc'd class: the document's enumeration tables are beyond moc.
class ProceduralInputView::Impl_ : public QObject
{
public:
    // The view is the QObject parent and deletes this object, so the raw impl_ pointer needs no
    // delete. Being a QObject also lets it serve as the receiver of connections.
    explicit Impl_(ProceduralInputView* owner)
        : QObject(owner)
        , view(owner)
    {
    }

    void setupUi()
    {
        view->setObjectName(QStringLiteral("ProceduralInputView"));
        view->resize(441, 386);
        view->setWindowTitle(ProceduralInputView::tr("Form"));
        verticalLayout_2 = new QVBoxLayout(view);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(4);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        source = new SourceSelector(view);
        source->setObjectName(QStringLiteral("source"));
        source->setMode(SourceSelector::SINGLE_CHANNEL);
        verticalLayout_2->addWidget(source);
        referenceView = new SourceReferenceView(view);
        referenceView->setObjectName(QStringLiteral("referenceView"));
        verticalLayout_2->addWidget(referenceView);

        basicParams = new QWidget(view);
        basicParams->setObjectName(QStringLiteral("basicParams"));
        auto* verticalLayout_3 = new QVBoxLayout(basicParams);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(4);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        const SourceValueRow value = addSourceValueRow(basicParams, verticalLayout_3);
        colorProperty = value.colorProperty;
        colorView = value.colorView;
        verticalLayout_2->addWidget(basicParams);

        advancedParams = new QWidget(view);
        advancedParams->setObjectName(QStringLiteral("advancedParams"));
        auto* verticalLayout = new QVBoxLayout(advancedParams);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(2);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        const SourceOutputRow output = addSourceOutputRow(advancedParams, verticalLayout, "outputSelectorLabel");
        outputProperty = output.outputProperty;
        outputSelector_ = output.outputSelector;
        proceduralLayout = new QVBoxLayout;
        proceduralLayout->setObjectName(QStringLiteral("proceduralLayout"));
        verticalLayout->addLayout(proceduralLayout);
        verticalLayout_2->addWidget(advancedParams);
    }

    Struct firstInput(const Object& element) const { return element.getStructAt("inputs", 0); }

    // Chooses the widgets by the type of the source. A missing source or one of another type
    // leaves the three flags false, and the lines after the guarded read then hide and empty the
    // editors.
    void refreshSource(const Object& shown)
    {
        // Clearing the box, adding items and setting the index can each emit currentIndexChanged,
        // which would make onOutputChanged write to the data during a mere load. The blocker lasts
        // until the method returns.
        const SignalsBlocker blocker(outputSelector_);
        outputSelector_->clear();
        bool uniform = false;
        bool procedural = false;
        bool reference = false;
        runLoggingFailure(kEffectTavrelViewLog, __FILE__, __LINE__, [&] {
            const Object current = shown.isValid() ? shown.getObject("source") : Object();
            if (current.is<DataSourceUniform>()) {
                uniform = true;
                showColourEditor(current);
            } else if (current.is<DataSourceReference>()) {
                referenceView->setData(current);
                reference = true;
            } else if (current.is<DataSourceProcedural>()) {
                const Object graph = current.getObject("procedural");
                if (nested)
                    nested->setData(graph);
                procedural = true;
                OutputListing listing(outputSelector_);
                const uint32_t inputChannel = uint32_t(firstInput(shown).getPrimitive("channelType").enumValue().value);
                const auto outputs = int32_t(graph.arraySize("outputs"));
                for (int32_t i = 0; i < outputs; ++i) {
                    const Struct output = graph.getStructAt("outputs", i);
                    listing.visitOutput(inputChannel, i,
                        QString::fromStdString(output.getPrimitive("identifier").stringValue()),
                        output.getPrimitive("channelTypes").uint32Value());
                }
                // Adding the first item to an empty combo box selects it, so the index is set even
                // when `routed` is -1; otherwise the first output would look chosen.
                outputSelector_->setCurrentIndex(listing.routed);
            }
        });
        // A choice needs at least two outputs. For other kinds of source the box was cleared
        // above, so its count of 0 hides the row too.
        outputProperty->setVisible(outputSelector_->count() > 1);
        if (nested) {
            nested->setVisible(procedural);
            if (!procedural)
                nested->setData(Object());
        }
        colorProperty->setVisible(uniform);
        // Emptying the view also makes the comparison in showColourEditor fail next time, so a
        // uniform source that comes back gets a fresh editor.
        if (!uniform)
            colorView->setData(Object());
        referenceView->setVisible(reference);
        if (!reference)
            referenceView->setData(Object());
    }

    // Made again only for another source object.
    void showColourEditor(const Object& uniform)
    {
        // A reload caused by editing this same source must keep the editor: setEditor would delete
        // the widget the user is working in.
        if (colorView->data() == uniform)
            return;
        // The data goes in before the editor, because setEditor reloads the view and the new
        // editor then shows the source's colour at once.
        colorView->setData(uniform);
        if (colour) {
            auto* editor = new Color3Editor(false);
            editor->button()->setFixedSize(48, 16);
            editor->setColorDialogTitle(label);
            colorView->setEditor(QStringLiteral("color"), editor);
        } else {
            colorView->setEditor(QStringLiteral("color"), new GrayScaleEditor(false, false));
        }
    }

    void refreshVisibility(const Object& shown)
    {
        // Starting from true keeps the panel shown when there is no delegate, no element, or the
        // identifier can't be read.
        bool visible = true;
        if (delegate && shown.isValid()) {
            runLoggingFailure(kEffectTavrelViewLog, __FILE__, __LINE__, [&] {
                visible = visibleBy(delegate->tweakDesc(firstInput(shown).getPrimitive("identifier").stringValue()));
            });
        }
        applyVisibility(visible);
    }

    void applyVisibility(bool visible)
    {
        view->setVisible(visible);
        // Emitted after setVisible, so that a receiver asking isVisible of this panel, as
        // ProceduralView does, sees the new state.
        emit view->visibilityChanged(visible);
    }

    void onTweakUpdated(const QString& tweakId, const TweakDescPtr& desc)
    {
        // The update may concern another tweak, so its id is compared with the identifier of the
        // shown input. If that can't be read, the visibility stays as it was.
        const Object shown = view->data();
        QString identifier;
        if (!runLoggingFailure(kEffectTavrelViewLog, __FILE__, __LINE__, [&] {
                identifier = QString::fromStdString(firstInput(shown).getPrimitive("identifier").stringValue());
            }))
            return;
        if (tweakId == identifier)
            applyVisibility(visibleBy(desc));
    }

    // One step: the shown element takes `source`, and its input reads `inputChannel`.
    void store(const Object& shown, const Object& source, uint32_t inputChannel)
    {
        emit view->startMacro(ProceduralInputView::tr("Set source"));
        runLoggingFailure(kEffectTavrelViewLog, __FILE__, __LINE__, [&] {
            emit view->set_object_requested(shown, QStringLiteral("source"), source);
            emit view->set_struct_primitive_requested(
                firstInput(shown), QStringLiteral("channelType"), Primitive(PaintData::EnumBase(int(inputChannel))));
        });
        // Outside the guarded block, so a failed read in firstInput still leaves startMacro with
        // its matching endMacro.
        emit view->endMacro();
    }

public:
    // Clearing puts a uniform source in place of the current one instead of leaving the input
    // without a source. Its colour is the input's default, or white (1, 1, 1) when setInput gave
    // none, and the input channel returns to 0, as for any picked source that isn't procedural.
    void clear()
    {
        const Object shown = view->data();
        if (!shown.isValid())
            return;
        Object uniform;
        const PaintData::Float3 colour = defaultColour.value_or(PaintData::Float3(1.f, 1.f, 1.f));
        uniform = createUniformSource(*shown.context(), colour.x(), colour.y(), colour.z());
        // Tested before store, so that a source that could not be made opens no macro.
        if (uniform.isValid())
            store(shown, uniform, 0);
    }

public:
    ProceduralInputView* view;
    QVBoxLayout* verticalLayout_2 = nullptr;
    SourceSelector* source = nullptr;
    SourceReferenceView* referenceView = nullptr;
    QWidget* basicParams = nullptr;
    QWidget* colorProperty = nullptr;
    PrimitiveView* colorView = nullptr;
    QWidget* advancedParams = nullptr;
    QWidget* outputProperty = nullptr;
    ComboBox* outputSelector_ = nullptr;
    QVBoxLayout* proceduralLayout = nullptr;
    QString label;
    bool colour = false;
    std::optional<PaintData::Float3> defaultColour;
    QPointer<ProceduralView> nested;
    // Not owned: ProceduralView holds the delegate and replaces it on a later load, so this
    // pointer has to become null by itself.
    QPointer<ITavrelTweaksDelegate> delegate;
    // The slot is a lambda, which can't be named in a disconnect call; this handle is what
    // setTweaksDelegate and the destructor use to cut it.
    QMetaObject::Connection delegateConnection;
};

ProceduralInputView::ProceduralInputView(QWidget* parent)
    : IProceduralInputView(parent)
    , impl_(new Impl_(this))
{
    impl_->setupUi();
    connect(impl_->source, &SourceSelector::clearRequested, impl_, &Impl_::clear);
    connect(impl_->outputSelector_, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &ProceduralInputView::onOutputChanged);
    connect(impl_->source, &SourceSelector::sourcesSelected, this, &ProceduralInputView::onSourcesSelected);
    impl_->colorProperty->hide();
    // Lets the requests of the colour view leave through this view's own signals. The reference
    // view, the nested panel and the selector are joined in the same way below.
    connectSignalsByName(impl_->colorView, this);
    // A ProceduralView makes its input views only when it loads an object, not when it is built,
    // so nesting one here doesn't start an endless chain of panels.
    impl_->nested = new ProceduralView(this);
    impl_->nested->setObjectName(QStringLiteral("proceduralView"));
    impl_->nested->setEmbedded(true);
    connectSignalsByName(impl_->referenceView, this);
    impl_->proceduralLayout->addWidget(impl_->nested);
    connectSignalsByName(impl_->nested, this);
    connectSignalsByName(impl_->source, this);
}

ProceduralInputView::~ProceduralInputView()
{
    // impl_ is a child object and outlives this destructor's body, and the handler reaches the
    // view through it. Cutting the connection here keeps a late tweakUpdated from running on a
    // half-destroyed view.
    disconnect(impl_->delegateConnection);
}

void ProceduralInputView::setTweaksDelegate(ITweaksDelegate* delegate)
{
    // The old connection goes first, or updates from the former delegate would still change this
    // panel. Visibility isn't recomputed here; that waits for the next load or tweakUpdated.
    disconnect(impl_->delegateConnection);
    // Null for a delegate of another kind. Its updates are still followed, but refreshVisibility
    // then has no description to ask for.
    impl_->delegate = qobject_cast<ITavrelTweaksDelegate*>(delegate);
    if (delegate) {
        impl_->delegateConnection = connect(delegate, &ITweaksDelegate::tweakUpdated, impl_,
            [this](const QString& tweakId, TweakDescPtr desc) { impl_->onTweakUpdated(tweakId, desc); });
    }
}

// Call it before setData: showColourEditor reads the label and the colour flag while it makes an
// editor, choosing a colour or a grey-scale one. The default colour is kept for clear.
void ProceduralInputView::setInput(
    const QString& label, bool colourImage, std::optional<PaintData::Float3> defaultColour)
{
    impl_->source->setResourcesFilter(QStringLiteral("Image inputs picker"));
    impl_->label = label;
    impl_->source->setTitle(label);
    impl_->colour = colourImage;
    impl_->defaultColour = defaultColour;
    impl_->referenceView->setOutputChannels({ 0 });
}

SourceSelector* ProceduralInputView::selector() const
{
    return impl_->source;
}

void ProceduralInputView::updateFromData(const Object& object)
{
    // A failed read counts as no source, so the selector is emptied rather than left with the
    // previous one.
    const Object current = readOrDefault(
        kEffectTavrelViewLog, __FILE__, __LINE__, Object(), [&] { return object.getObject("source"); });
    impl_->source->setData(current);
    // Climbs from the element itself to the nearest enclosing DataActionSeparator. If there is
    // none, the loop ends with an invalid Object, and that is what the selector gets.
    Object separator = object;
    while (separator.isValid() && !isKindOf<PaintData::DataActionSeparator>(separator))
        separator = separator.parent();
    impl_->source->setAnchorsTool(separator);
    impl_->refreshSource(object);
    impl_->refreshVisibility(object);
}

void ProceduralInputView::clearData()
{
    impl_->colorView->setData(Object());
    impl_->colorProperty->hide();
}

int ProceduralInputView::watchMode() const
{
    return 0;
}

// Runs for a user's choice, since refreshSource blocks the signal while loading. In one macro it
// routes the chosen output to the diffuse channel, sets the other outputs to 0 and points the
// input at that channel.
void ProceduralInputView::onOutputChanged(int index)
{
    const Object shown = data();
    const QString chosen = impl_->outputSelector_->itemData(index).toString();
    emit startMacro(tr("Set output"));
    runLoggingFailure(kEffectTavrelViewLog, __FILE__, __LINE__, [&] {
        const Object current = shown.getObject("source");
        const Object graph = current.getObject("procedural");
        emit set_object_primitive_requested(current, QStringLiteral("channelTypes"), Primitive(kDiffuse));
        const auto outputs = int32_t(graph.arraySize("outputs"));
        for (int32_t i = 0; i < outputs; ++i) {
            const Struct output = graph.getStructAt("outputs", i);
            // Outputs are matched by identifier rather than by row. Choosing "b" among "a", "b"
            // and "c" requests 0, 0x1000000 and 0, and the next refreshSource finds index 1 as the
            // routed one.
            const bool routed = QString::fromStdString(output.getPrimitive("identifier").stringValue()) == chosen;
            emit set_struct_primitive_requested(
                output, QStringLiteral("channelTypes"), Primitive(routed ? kDiffuse : uint32_t(0)));
        }
        // The input's channel must equal the chosen output's, because OutputListing compares the
        // two; here it is wrapped as an enumeration value, while the outputs take a plain
        // uint32_t.
        emit set_struct_primitive_requested(impl_->firstInput(shown), QStringLiteral("channelType"),
            Primitive(PaintData::EnumBase(int(kDiffuse))));
    });
    emit endMacro();
}

void ProceduralInputView::onSourcesSelected(QList<Object> sources)
{
    const Object shown = data();
    if (sources.isEmpty() || !shown.isValid())
        return;
    // A material preset gives several sources: the input takes the first.
    Object picked = sources.front();
    uint32_t inputChannel = 0;
    // The picked source is prepared by direct writes before any request is sent. If one of them
    // fails, store is skipped and the input keeps its present source.
    const bool prepared = runLoggingFailure(kEffectTavrelViewLog, __FILE__, __LINE__, [&] {
        if (picked.is<DataSourceProcedural>()) {
            picked.setPrimitive("channelTypes", Primitive(kDiffuse));
            const Object graph = picked.getObject("procedural");
            const auto outputs = int32_t(graph.arraySize("outputs"));
            // A new procedural starts with its first output routed: three outputs get 0x1000000, 0
            // and 0. The input is given the same channel through `inputChannel`.
            for (int32_t i = 0; i < outputs; ++i)
                graph.getStructAt("outputs", i).setPrimitive("channelTypes", Primitive(i == 0 ? kDiffuse : uint32_t(0)));
            picked.setPrimitive("strokeWires", Primitive(uint32_t(16)));
            inputChannel = kDiffuse;
        } else {
            picked.setPrimitive("channelTypes", Primitive(uint32_t(0)));
            if (picked.is<DataSourceReference>())
                addReferenceBinding(picked, 0);
        }
    });
    if (prepared)
        impl_->store(shown, picked, inputChannel);
}

} // namespace Qvx

