#include "views/src/GeneratorView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/ToolSourceEdits.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceTavrel.h"
#include "utils/src/SignalConnections.h"
#include "views/src/AdvancedMenu.h"
#include "views/src/ChannelsEditor.h"
#include "views/src/LayerPropertiesForm.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ProceduralGraph.h"
#include "views/src/ProceduralView.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/ViewsLogChannels.h"

#include <QFrame>
#include <QVBoxLayout>

namespace Qvx {

namespace {

bool targetInMask()
{
    const EditionTargetPresenter target(K7AppState::instance()->editionTarget());
    return target.isValid() && target.isInMask();
}

// The procedural of the action's only source when that source is procedural; null otherwise.
Object generatorProcedural(const Object& action)
{
    auto [it, end] = ToolPresenter(action).sources();
    if (it == end)
        return Object();
    const Object only = *it;
    if (++it != end || SourcePresenter(only).sourceType() != SourcePresenter::ProceduralSource)
        return Object();
    return only.getObject("procedural");
}

} // namespace

class GeneratorView::Impl_ : public QObject
{
public:
    explicit Impl_(GeneratorView* view)
        : view_(view)
    {
        QWidget* properties = buildLayerPropertiesForm(view, QStringLiteral("GeneratorView"), QSize(648, 459),
            GeneratorView::tr("Layer properties"), "generator_label", GeneratorView::tr("Generator"));

        auto* propertiesLayout = new QVBoxLayout(properties);
        propertiesLayout->setObjectName(QStringLiteral("verticalLayout_4"));
        propertiesLayout->setSpacing(4);
        propertiesLayout->setContentsMargins(0, 0, 0, 0);
        channels = new PrimitiveView(properties);
        channels->setObjectName(QStringLiteral("channels"));
        channels->setEditor(QStringLiteral("channelTypes"), new ChannelsEditor());
        propertiesLayout->addWidget(channels);
        generator = ResourceDropZone::create(properties);
        generator->setObjectName(QStringLiteral("generator"));
        generator->setTitle(GeneratorView::tr("Generator"));
        generator->setResourcesFilterName(QStringLiteral("Generators picker"));
        propertiesLayout->addWidget(generator);
        auto* proceduralLayout = new QVBoxLayout();
        proceduralLayout->setObjectName(QStringLiteral("verticalLayout_3"));
        proceduralLayout->setSpacing(0);
        int left, top, right, bottom;
        proceduralLayout->getContentsMargins(&left, &top, &right, &bottom);
        proceduralLayout->setContentsMargins(0, top, right, bottom);
        procedural = new ProceduralView(properties);
        procedural->setObjectName(QStringLiteral("procedural"));
        procedural->setEmbedded(true);
        proceduralLayout->addWidget(procedural);
        propertiesLayout->addLayout(proceduralLayout);

        connect(generator, &ResourceDropZone::resourceSelected, this, &Impl_::onGeneratorSelected);
        connect(generator, &ResourceDropZone::clearRequested, this, &Impl_::clearGenerator);
        connectSignalsByName(channels, view);
        connectSignalsByName(procedural, view);
    }

    void refresh(const Object& action)
    {
        const bool mask = targetInMask();
        const Object found = generatorProcedural(action);
        ResourceTavrel* resource = found.isValid() ? proceduralGraph(found) : nullptr;
        QString caption = GeneratorView::tr("No generator selected");
        if (resource) {
            caption = resource->isOutdated() ? GeneratorView::tr("%1 (Outdated)").arg(resource->label())
                                             : resource->label();
        }
        generator->setText(caption);
        generator->setToolTip(caption);
        generator->setClearable(resource != nullptr);
        generator->setAdvancedOptionsVisible(hasAdvancedOptions(action));
        procedural->setData(found);
        channels->setVisible(!mask);
        channels->setData(mask ? Object() : action);
    }

    void onGeneratorSelected(AbstractResource* resource)
    {
        auto* graph = qobject_cast<ResourceTavrel*>(resource);
        const Object action = view_->data();
        if (!graph) {
            logWarning(kGeneratorViewLog, QStringLiteral("Generator selected is not a tavrel file"));
            return;
        }
        if (!action.isValid() || !action.context())
            return;
        K7AppState* state = K7AppState::instance();
        Object source;
        QVX_RUN_LOGGED(kGeneratorViewLog, {
            const auto ref = ProceduralResourceRef::create(graph, state->editedStack());
            source = createProceduralSource(*action.context(), *ref, 1);
        });
        if (!source.isValid())
            return;
        // Not attached yet: these writes are the source's first state, not undo steps.
        QVX_RUN_LOGGED(kGeneratorViewLog, {
            Object made = source.getObject("procedural");
            if (made.arraySize("outputs") == 1 && !targetInMask()) {
                source.setPrimitive("channelTypes", Primitive(~uint32_t(0)));
                Struct first = made.getStructAt("outputs", 0);
                first.setPrimitive("channelTypes", Primitive(~uint32_t(0)));
            }
        });
        QVX_RUN_LOGGED(kGeneratorViewLog, {
            bindMeshMapInputs(source, state->editedMaterial());
            ToolPresenter(action).configureProceduralSource(source, ToolPresenter::ChannelSource);
        });
        emit view_->startMacro(GeneratorView::tr("Set generator"));
        removeSources(action);
        const ObjectSlot slot = ToolPresenter(action).sourcesSlot();
        emit view_->add_object_requested(slot.owner(), slot.memberName(), -1, source);
        emit view_->endMacro();
    }

    void clearGenerator()
    {
        const Object action = view_->data();
        if (!action.isValid())
            return;
        emit view_->startMacro(GeneratorView::tr("Clear generator"));
        removeSources(action);
        emit view_->endMacro();
    }

    // Every element, one request at a time, always the last.
    void removeSources(const Object& action)
    {
        const ObjectSlot slot = ToolPresenter(action).sourcesSlot();
        const std::size_t count = slot.owner().arraySize(slot.memberName().toStdString());
        for (std::size_t i = 0; i < count; ++i)
            emit view_->remove_object_requested(slot.owner(), slot.memberName(), -1);
    }

    GeneratorView* view_;
    PrimitiveView* channels = nullptr;
    ResourceDropZone* generator = nullptr;
    ProceduralView* procedural = nullptr;
};

GeneratorView::GeneratorView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
}

GeneratorView::~GeneratorView() = default;

void GeneratorView::updateFromData(const Object& object)
{
    QVX_RUN_LOGGED(kGeneratorViewLog, impl_->refresh(object));
}

} // namespace Qvx
