/*
 * Shows one channel stack with the settings of its parent material, and turns user input into
 * change requests. Watchers set up in watchData and updateFromData call reloadData when the data
 * changes, and updateFromData then brings the channel rows, the add menu, the mesh-map zones and
 * the mode boxes in line with it. The editing slots leave the data alone: they emit requests
 * between startMacro and endMacro, and the result comes back through the watchers. Resolution,
 * mesh maps and mixing modes belong to the material, so those slots address the parent of the
 * stack. Baking is posted as an application event instead.
 */
#include "views/src/MaterialView.h"

#include "data/src/DataException.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/PreviewsUtils.h"
#include "dataviews/src/DataViewFactory.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/SizeWidget.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceImage.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/ViewsLogChannels.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <vector>

namespace Qvx {

namespace {

// The low 28 bits. The loop that fills the add menu shifts a single bit left from 1 and stops once
// it leaves this mask, at 0x10000000, so exactly 28 channel types are tried.
constexpr uint32_t kAllChannelTypes = 0xFFFFFFF;
// Channel types are single bits, so this one and the next can be tested directly against the mask
// of channels present in the stack.
constexpr int kNormalChannel = 0x400000;
constexpr int kAmbientOcclusionChannel = 0x800000;
// The blending values are stored as item data in the mixing boxes and written unchanged to the
// material, so they must match the numbers the data uses, not the positions in the boxes.
constexpr int kBlendingReplace = 1;
constexpr int kBlendingMultiply = 4;
constexpr int kBlendingNormalCombine = 26;
// The engine's limits before it is configured (no GL yet): 128 to 4096 pixels.
constexpr int kDefaultMinSizeLog2 = 7;
// Sizes are exponents of two throughout this view: 7 stands for 128 pixels and 12 for 4096.
constexpr int kDefaultMaxSizeLog2 = 12;

// Selects by stored value, not by position. A value with no matching item makes findData return
// -1, which leaves the box with nothing selected rather than showing a wrong mode.
void selectData(QComboBox* box, int value)
{
    box->setCurrentIndex(box->findData(value));
}

} // namespace

// The widgets and layouts are plain pointers because the Qt parent tree owns them. The watchers
// have no such parent and are owned here.
struct MaterialView::Impl_
{
    SizeWidget* size = nullptr;
    QToolButton* addChannel = nullptr;
    QMenu* addMenu = nullptr;
    QVBoxLayout* channels = nullptr;
    ComboBox* normalMixing = nullptr;
    ComboBox* ambientOcclusionMixing = nullptr;
    QComboBox* uvPadding = nullptr;
    QPushButton* bake = nullptr;
    QVBoxLayout* additionalMaps = nullptr;

    std::unique_ptr<ObjectWatcher> materialWatcher;
    std::unique_ptr<ObjectWatcher> stackWatcher;
    // Entry i watches the channel shown by row i of the channels layout. updateFromData adds and
    // removes both together at the end, and indexing one by the other relies on that.
    std::vector<std::unique_ptr<ObjectWatcher>> rowWatchers;
    // One zone for each mesh map usage, created once in the constructor and then only shown,
    // hidden or refilled.
    std::map<MeshMapUsage, ResourceDropZone*> zones;
    // What each zone shows at the moment, so that a finished preview can be matched to its zone.
    // The guarded pointer turns null if the resource is destroyed while displayed.
    std::map<MeshMapUsage, QPointer<AbstractResource>> displayed;

    // An invalid stack gives an invalid material, so callers can test the result alone.
    static Object materialOf(const Object& stack) { return stack.isValid() ? stack.parent() : Object(); }

    // The usage of the zone that sent a signal; false for any other sender.
    bool usageOf(QObject* sender, MeshMapUsage* usage) const
    {
        // Compares addresses only, so a null or foreign sender matches nothing and the caller's
        // usage is left as it was.
        for (const auto& [key, zone] : zones)
            if (zone == sender) {
                *usage = key;
                return true;
            }
        return false;
    }
};

MaterialView::MaterialView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    // The widgets are built first, then limits, items and connections are set, and the mesh-map
    // zones come last. No data is read here: the add menu stays empty and the zones hidden until
    // the first updateFromData.
    Impl_& d = *impl_;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MaterialView"));
    resize(295, 516);
    setWindowTitle(QCoreApplication::translate("MaterialView", "Form"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // Created without a parent because setWidget hands the frame to the scroll area, which then
    // owns it.
    auto* content = new QFrame();
    content->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    content->setGeometry(0, 0, 293, 514);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(4);
    column->setContentsMargins(0, 0, 0, 0);
    // The text reaches translate as a variable, which the translation tools cannot extract. Each
    // call therefore marks its literal with QT_TRANSLATE_NOOP, using the same context as the
    // lookup here.
    const auto label = [&](const char* name, const char* text) {
        auto* made = new QLabel(QCoreApplication::translate("MaterialView", text), content);
        made->setObjectName(QLatin1String(name));
        return made;
    };

    auto* grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(label("label", QT_TRANSLATE_NOOP("MaterialView", "Size")), 0, 0);
    d.size = new SizeWidget(content);
    d.size->setObjectName(QStringLiteral("size"));
    d.size->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(d.size, 0, 1);
    column->addLayout(grid);

    auto* channelsTitle = new QHBoxLayout();
    channelsTitle->setObjectName(QStringLiteral("horizontalLayout"));
    channelsTitle->addWidget(label("label_2", QT_TRANSLATE_NOOP("MaterialView", "Channels")));
    d.addChannel = new QToolButton(content);
    d.addChannel->setObjectName(QStringLiteral("add_channel"));
    d.addChannel->setPopupMode(QToolButton::InstantPopup);
    channelsTitle->addWidget(d.addChannel);
    column->addLayout(channelsTitle);

    d.channels = new QVBoxLayout();
    d.channels->setObjectName(QStringLiteral("channels"));
    d.channels->setSpacing(4);
    {
        // Keeps the style's own margins on three sides and changes only the bottom one, to
        // separate the rows from the mode boxes.
        const QMargins margins = d.channels->contentsMargins();
        d.channels->setContentsMargins(margins.left(), margins.top(), margins.right(), 8);
    }
    column->addLayout(d.channels);

    auto* modes = new QGridLayout();
    modes->setObjectName(QStringLiteral("gridLayout_2"));
    modes->setSpacing(4);
    QLabel* normalLabel = label("label_4", QT_TRANSLATE_NOOP("MaterialView", "Normal mixing"));
    normalLabel->setToolTip(QCoreApplication::translate(
        "MaterialView", "Allows to choose how the normal channel interacts with the normal mesh map."));
    modes->addWidget(normalLabel, 0, 0);
    d.normalMixing = new ComboBox(content);
    d.normalMixing->setObjectName(QStringLiteral("normalMixing"));
    modes->addWidget(d.normalMixing, 0, 1);
    QLabel* aoLabel = label("label_5", QT_TRANSLATE_NOOP("MaterialView", "Ambient occlusion mixing"));
    aoLabel->setToolTip(QCoreApplication::translate("MaterialView",
        "Allows to choose how the ambient occlusion channel interacts with the ambient occlusion mesh map."));
    modes->addWidget(aoLabel, 1, 0);
    d.ambientOcclusionMixing = new ComboBox(content);
    d.ambientOcclusionMixing->setObjectName(QStringLiteral("ambientOcclusionMixing"));
    modes->addWidget(d.ambientOcclusionMixing, 1, 1);
    modes->addWidget(label("label_6", QT_TRANSLATE_NOOP("MaterialView", "UV padding")), 2, 0);
    d.uvPadding = new QComboBox(content);
    d.uvPadding->setObjectName(QStringLiteral("uvPadding"));
    modes->addWidget(d.uvPadding, 2, 1);
    column->addLayout(modes);

    auto* mapsTitle = new QHBoxLayout();
    mapsTitle->setObjectName(QStringLiteral("horizontalLayout_2"));
    mapsTitle->setSpacing(0);
    mapsTitle->addWidget(label("label_3", QT_TRANSLATE_NOOP("MaterialView", "Mesh maps")), 1);
    d.bake = new QPushButton(QCoreApplication::translate("MaterialView", "Bake Mesh Maps"), content);
    d.bake->setObjectName(QStringLiteral("bake"));
    mapsTitle->addWidget(d.bake);
    column->addLayout(mapsTitle);

    d.additionalMaps = new QVBoxLayout();
    d.additionalMaps->setObjectName(QStringLiteral("additional_maps_layout"));
    d.additionalMaps->setSpacing(4);
    column->addLayout(d.additionalMaps);
    column->addItem(new QSpacerItem(20, 341, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The limits are read once, at construction. A view built before the engine is initialised
    // keeps the default range of 7 to 12.
    const PaintEngine::EngineConfiguration& engine = PaintEngine::engineConfiguration();
    d.size->setMinPow2(engine.initialised ? engine.minSizeLog2 : kDefaultMinSizeLog2);
    d.size->setMaxPow2(engine.initialised ? engine.paintMaxSizeLog2 : kDefaultMaxSizeLog2);
    // Each change reported here becomes a macro on the material. That is why updateFromData blocks
    // the widget's signals while it loads the stored resolution; otherwise a mere refresh could
    // record an edit.
    connect(d.size, &SizeWidget::pow2SizeChanged, this, &MaterialView::on_pow2SizeChanged);
    d.addMenu = new QMenu(d.addChannel);
    d.addChannel->setMenu(d.addMenu);
    // The menu's own signal: the button relays its actions only while the pop-up runs.
    connect(d.addMenu, &QMenu::triggered, this, &MaterialView::on_add_channel_triggered);

    d.normalMixing->addItem(tr("Replace"), kBlendingReplace);
    d.normalMixing->addItem(tr("Combine"), kBlendingNormalCombine);
    d.ambientOcclusionMixing->addItem(tr("Replace"), kBlendingReplace);
    d.ambientOcclusionMixing->addItem(tr("Multiply"), kBlendingMultiply);
    d.uvPadding->addItem(tr("UV Space Neighbor"), 0);
    d.uvPadding->addItem(tr("3D Space Neighbor"), 1);
    // QComboBox emits activated only when the user picks an item, even the current one, and not
    // when setCurrentIndex is called from code.
    connect(d.normalMixing, qOverload<int>(&QComboBox::activated), this, &MaterialView::on_normalMixing_activated);
    connect(d.ambientOcclusionMixing, qOverload<int>(&QComboBox::activated), this,
        &MaterialView::on_ambientOcclusionMixing_activated);
    connect(d.uvPadding, qOverload<int>(&QComboBox::activated), this, &MaterialView::on_uvPadding_activated);
    connect(d.bake, &QPushButton::released, this, &MaterialView::on_bake_released);

    // The previews manager may not exist. The view then works without preview icons, and
    // refreshMeshMaps makes the same check.
    if (PreviewsManager_* previews = PreviewsManager_::instance())
        connect(previews, &PreviewsManager_::previewsUpdated, this, &MaterialView::onPreviewGenerated);

    // The zones appear in the order of this usage table, whereas walking the map later goes by key
    // order.
    const MeshMapUsage* usages = meshMapUsages();
    for (int i = 0; i < meshMapUsageCount; ++i) {
        ResourceDropZone* zone = ResourceDropZone::create(this);
        zone->hide();
        zone->setIconSize(QSize(32, 32));
        zone->setResourcesFilterName(QStringLiteral("Baked maps picker"));
        connect(zone, &ResourceDropZone::resourceSelected, this, &MaterialView::onResourceSelected);
        connect(zone, &ResourceDropZone::clearRequested, this, &MaterialView::onClearRequested);
        d.additionalMaps->addWidget(zone);
        d.zones[usages[i]] = zone;
    }
}

MaterialView::~MaterialView() = default;

// Sets up the watchers that trigger a refresh. The material is watched as well as the stack
// because resolution, mesh maps and modes live there; its "stacks" member is left out, since the
// stack has a watcher of its own.
void MaterialView::watchData(const Object& object)
{
    Impl_& d = *impl_;
    QVX_RUN_LOGGED(kMaterialViewLog, {
        if (object.isNull()) {
            d.materialWatcher.reset();
            return;
        }
        d.materialWatcher.reset();
        const Object material = Impl_::materialOf(object);
        if (material.isValid()) {
            d.materialWatcher = std::make_unique<ObjectWatcher>(material, true, QList<std::string> { "stacks" });
            connect(d.materialWatcher.get(), &ObjectWatcher::dataChanged, this, &MaterialView::reloadData);
        }
        // Painting and selecting change the layers and the selections: no reason to refresh.
        d.stackWatcher = std::make_unique<ObjectWatcher>(object, true, QList<std::string> { "selections", "stack" });
        connect(d.stackWatcher.get(), &ObjectWatcher::dataChanged, this, &MaterialView::reloadData);
    });
}

// Rows are reused: their number is adjusted first, then each is bound to the channel at its index.
// The add menu is rebuilt from the types the stack lacks, sorted by label through the map, and its
// button is disabled when none is missing or the stack presenter has a label. Without a normal or
// occlusion channel, the matching box is disabled and shows Combine or Multiply, whatever the
// material stores. Widgets are loaded with their signals blocked so that a refresh does not become
// an edit.
void MaterialView::updateFromData(const Object& stack)
{
    Impl_& d = *impl_;
    QVX_RUN_LOGGED(kMaterialViewLog, {
        const int n = int(stack.arraySize("channels"));
        int r = d.channels->count();
        for (; r > n; --r) {
            // takeAt passes ownership of the layout item to the caller, but deleting the item does
            // not delete its widget, so the row needs its own deletion. That is deferred because
            // the refresh may have been started by a signal from the row itself.
            std::unique_ptr<QLayoutItem> item(d.channels->takeAt(r - 1));
            if (QWidget* row = item->widget())
                row->deleteLater();
            // Dropped together with the row, so that watcher i still belongs to row i.
            d.rowWatchers.pop_back();
        }
        for (int i = r; i < n; ++i) {
            const Object channel = stack.getObjectAt("channels", i);
            AbstractDataView* row = DataViewFactory::instance().createForClass(channel.type(), this);
            // Stays correct for the life of the row, since rows are added and removed only at the
            // end and it is the channels that move between them.
            row->setProperty("channel_index", i);
            // One controller serves the rows too.
            connectSignalsByName(row, this);
            d.channels->addWidget(row);
            auto watcher = std::make_unique<ObjectWatcher>(channel, false);
            connect(watcher.get(), &ObjectWatcher::dataChanged, this, &MaterialView::reloadData);
            d.rowWatchers.push_back(std::move(watcher));
        }

        const Object material = Impl_::materialOf(stack);
        if (!stack.isValid() || !material.isValid())
            return;
        {
            const PaintData::Int2 resolution = material.getInt2Member("resolutionLog2");
            const SignalsBlocker blocker(d.size);
            d.size->setPow2Size(resolution);
        }
        for (int i = 0; i < n; ++i) {
            const Object channel = stack.getObjectAt("channels", i);
            // Rebinding every row covers removals in the middle. With channels A, B, C and B
            // removed, the loop above drops row 2, and row 1, which showed B, now receives C.
            static_cast<AbstractDataView*>(d.channels->itemAt(i)->widget())->setData(channel);
            // The watcher has to follow its row to the new channel, or it would go on reporting
            // changes of the channel shown there before.
            d.rowWatchers[size_t(i)]->setObject(channel);
        }

        const MaterialStackPresenter presenter(stack);
        const uint32_t present = uint32_t(presenter.channelTypes());
        // The triggered action may still be on the stack (the refresh runs inside its signal): deleted later.
        for (QAction* action : d.addMenu->actions()) {
            // Taken out at once although deleted later: otherwise the old entries would stay
            // beside the new ones and the isEmpty test below would count them. actions() returns a
            // copy of the list, so removing does not disturb the loop.
            d.addMenu->removeAction(action);
            action->deleteLater();
        }
        QMap<QString, uint32_t> missing;
        for (uint32_t type = 1; type & kAllChannelTypes; type <<= 1)
            if (!(present & type))
                missing.insert(channelTypeLabel(type, false), type);
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            d.addMenu->addAction(it.key())->setData(it.value());
        const bool layering = presenter.isValid() && !presenter.label().isEmpty();
        d.addChannel->setEnabled(!d.addMenu->isEmpty() && !layering);
        d.addChannel->setToolTip(layering ? tr("Disabled in material layering mode") : QString());

        refreshMeshMaps(material);

        const bool hasNormal = present & kNormalChannel;
        {
            const SignalsBlocker blocker(d.normalMixing);
            selectData(d.normalMixing,
                hasNormal ? material.getIntValue("additionalNormalMapBlending") : kBlendingNormalCombine);
            d.normalMixing->setEnabled(hasNormal);
        }
        {
            const SignalsBlocker blocker(d.uvPadding);
            if (material.is<PaintData::DataMaterial>())
                selectData(d.uvPadding, material.getIntValue("paddingMode"));
        }
        const bool hasOcclusion = present & kAmbientOcclusionChannel;
        {
            const SignalsBlocker blocker(d.ambientOcclusionMixing);
            selectData(d.ambientOcclusionMixing,
                hasOcclusion ? material.getIntValue("additionalAmbientOcclusionMapBlending") : kBlendingMultiply);
            d.ambientOcclusionMixing->setEnabled(hasOcclusion);
        }
    });
}

// Fills every zone from the material, including the empty ones, which prompt for a map. It also
// rebuilds the record that onPreviewGenerated relies on.
void MaterialView::refreshMeshMaps(const Object& material)
{
    Impl_& d = *impl_;
    // Cleared before anything is read, so if the refresh stops partway, the remaining usages have
    // no entry and receive no icon from an older resource.
    d.displayed.clear();
    QVX_RUN_LOGGED(kMaterialViewLog, {
        const MaterialPresenter presenter(material);
        const MeshMapUsage* usages = meshMapUsages();
        for (int i = 0; i < meshMapUsageCount; ++i) {
            const MeshMapUsage usage = usages[i];
            ResourceDropZone* zone = d.zones[usage];
            AbstractResource* resource = presenter.meshMapResource(usage);
            // Recorded for empty slots too, as a null pointer that the preview handler skips.
            d.displayed[usage] = resource;
            zone->show();
            if (resource) {
                PreviewsManager_* previews = PreviewsManager_::instance();
                zone->setIcon(previews ? previews->icon(resource) : QIcon());
                zone->setTitle(meshMapUsageLabel(usage, false));
                zone->setText(resource->label());
                // Only a zone that holds a resource can be cleared; the other branch switches this
                // off again, because zones are reused between materials.
                zone->setClearable(true);
            } else {
                zone->setIcon(QIcon());
                zone->setTitle(QString());
                zone->setText(tr("Select %1 map").arg(meshMapUsageLabel(usage, true)));
                zone->setClearable(false);
            }
        }
    });
}

void MaterialView::clearData()
{
    // The zones are only hidden, not destroyed: refreshMeshMaps shows them again when the next
    // material arrives.
    for (const auto& entry : impl_->zones)
        entry.second->hide();
}

// The action carries the channel type bit that updateFromData stored in it. The channel is built
// before the macro opens, so an invalid one leaves no empty macro behind.
void MaterialView::on_add_channel_triggered(QAction* action)
{
    const Object stack = data();
    if (!stack.isValid() || !action)
        return;
    QVX_RUN_LOGGED(kMaterialViewLog, {
        const Object channel = createChannel(stack, int(action->data().toUInt()));
        const ChannelPresenter presenter = ChannelPresenter::create(channel);
        if (!presenter.isValid())
            return;
        emit startMacro(tr("Add %1 channel").arg(presenter.label()));
        emit add_object_requested(stack, QStringLiteral("channels"), -1, channel);
        emit endMacro();
    });
}

// Both components are exponents: 1024 by 1024 pixels is written as 10 and 10.
void MaterialView::on_pow2SizeChanged(PaintData::Int2 pow2Size)
{
    const Object stack = data();
    if (!stack.isValid())
        return;
    emit startMacro(tr("Change texture set resolution"));
    emit set_object_primitive_requested(stack.parent(), QStringLiteral("resolutionLog2"), Primitive(pow2Size));
    emit endMacro();
}

void MaterialView::on_normalMixing_activated(int index)
{
    setModeFrom(impl_->normalMixing, index, tr("Change normal mesh map mixing"), "additionalNormalMapBlending");
}

void MaterialView::on_ambientOcclusionMixing_activated(int index)
{
    setModeFrom(impl_->ambientOcclusionMixing, index, tr("Change ambient occlusion mesh map mixing"),
        "additionalAmbientOcclusionMapBlending");
}

void MaterialView::on_uvPadding_activated(int index)
{
    setModeFrom(impl_->uvPadding, index, tr("Change UV Padding mode"), "paddingMode");
}

// Shared by the three mode boxes. The value written is the item's data, not its index: picking
// Multiply passes index 1 but writes 4, and picking Combine, also index 1, writes 26.
void MaterialView::setModeFrom(const QComboBox* box, int index, const QString& macro, const char* member)
{
    const Object stack = data();
    if (!stack.isValid())
        return;
    QVX_RUN_LOGGED(kMaterialViewLog, {
        const uint32_t value = box->itemData(index).toUInt();
        emit startMacro(macro);
        emit set_object_primitive_requested(
            stack.parent(), QLatin1String(member), Primitive(PaintData::EnumBase(value)));
        emit endMacro();
    });
}

// Assigns a picked image to the slot that sent the signal, so it works only as a slot: a direct
// call has no sender and is refused. An unchanged URL returns before the search for duplicates,
// because that search includes the target slot and would report the map as conflicting with
// itself.
void MaterialView::onResourceSelected(AbstractResource* resource)
{
    Impl_& d = *impl_;
    MeshMapUsage target = MeshMapUsage_ID;
    // A request from anything but a slot would land on the ID map: refuse it.
    if (!d.usageOf(sender(), &target)) {
        logWarning(kMaterialViewLog, QStringLiteral("A mesh map chosen outside the mesh-map slots is ignored"));
        return;
    }
    const Object stack = data();
    if (!stack.isValid() || !resource)
        return;
    QVX_RUN_LOGGED(kMaterialViewLog, {
        const Object material = stack.parent();
        const MaterialPresenter presenter(material);
        const QString url = resource->resourceUrl().absolute().toString();
        if (!qobject_cast<ResourceImage*>(resource)) {
            // The picker can deliver other kinds of resource, and these are turned down before any
            // macro starts.
            logError(kMaterialViewLog, QStringLiteral("Only bitmap are supported!"));
            return;
        }
        if (presenter.meshMapUrl(target) == url)
            return;
        const MeshMapUsage* usages = meshMapUsages();
        for (int i = 0; i < meshMapUsageCount; ++i)
            if (presenter.meshMapUrl(usages[i]) == url) {
                // A map may serve one slot at a time. If the chosen URL is already set for another
                // usage, the message names both slots and the material stays as it is.
                logError(kMaterialViewLog,
                    tr("Cannot set %1 slot: map selected is already used by %2 slot")
                        .arg(meshMapUsageLabel(target, true), meshMapUsageLabel(usages[i], true)));
                return;
            }
        emit startMacro(tr("Set %1 map").arg(meshMapUsageLabel(target, true)));
        emit set_mesh_map_url_requested(material, target, url);
        emit endMacro();
    });
}

// Like onResourceSelected, it finds the slot through the sender. A slot whose URL is already the
// alias URL of its usage has nothing to remove, so no macro is recorded.
void MaterialView::onClearRequested()
{
    Impl_& d = *impl_;
    MeshMapUsage usage = MeshMapUsage_ID;
    if (!d.usageOf(sender(), &usage)) {
        logWarning(kMaterialViewLog, QStringLiteral("A mesh map cleared outside the mesh-map slots is ignored"));
        return;
    }
    const Object stack = data();
    if (!stack.isValid())
        return;
    QVX_RUN_LOGGED(kMaterialViewLog, {
        const Object material = stack.parent();
        if (MaterialPresenter(material).meshMapUrl(usage) == meshMapAliasUrl(usage))
            return;
        emit startMacro(tr("Remove %1 map").arg(meshMapUsageLabel(usage, true)));
        emit set_mesh_map_url_requested(material, usage, QString());
        emit endMacro();
    });
}

// Previews can arrive after the zones were filled, so only the icon of each zone showing that
// resource is replaced, without a full refresh. Resources destroyed in the meantime are null here
// and skipped.
void MaterialView::onPreviewGenerated(const PreviewsKey& key, const Previews& previews)
{
    Impl_& d = *impl_;
    if (!data().isValid())
        return;
    for (const auto& [usage, resource] : d.displayed)
        if (resource && key.designates(resource.data()))
            d.zones[usage]->setIcon(previews.value(kDefaultPreviewKey));
}

// Only announces the request: the event carries the parent material, not the stack, and the baking
// is left to whatever handles the event.
void MaterialView::on_bake_released()
{
    const Object stack = data();
    if (!stack.isValid())
        return;
    // The event lives only during the emission.
    const BakeEvent event(stack.parent());
    emit K7AppState::instance()->eventPosted(&event);
}

} // namespace Qvx
