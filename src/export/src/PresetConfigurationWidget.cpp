/*
 * Builds the export preset editor window and joins its parts: the preset list, the output maps,
 * and the input maps that can be dragged. A new current row clones that preset under its read lock
 * into `edited`, and the root of the clone goes to the view. Edits of the clone raise
 * `dataChanged` of the watcher, which saves the whole preset through the shelf agent and redraws
 * the marks of the input maps in use. The views hold plain pointers to models, a delegate and a
 * clone owned by `Impl_`, so the destructor detaches them before it frees anything.
 */
#include "export/src/PresetConfigurationWidget.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/PreviewsUtils.h"
#include "dataviews/src/DataController.h"
#include "export/src/ExportConstants.h"
#include "export/src/MapID.h"
#include "export/src/MapIDColor.h"
#include "export/src/MapIDMimeData.h"
#include "export/src/PresetConfigurationView.h"
#include "export/src/ResourceExportPresetModel.h"
#include "k7widgets/src/EditorFilterDelegate.h"
#include "log/src/LogManager.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceLockGuard.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "utils/src/FilePaths.h"
#include "utils/src/SignalConnections.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// Item role under which a row of the input lists keeps its MapID. `mimeData` and `updateMapIdUsed`
// read it back, so both depend on `appendMap` filling it.
constexpr int kMapIdRole = Qt::UserRole + 1;

QString trWidget(const char* text)
{
    return QCoreApplication::translate("PresetConfigurationWidget", text);
}

// One list of input maps; a drag carries the map identifier of its first row.
class InputMapsModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    void appendMap(const QString& text, const MapID& id)
    {
        auto* item = new QStandardItem(text);
        item->setData(QVariant::fromValue(id), kMapIdRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        appendRow(item);
    }
    // Replaces the standard item payload with a MapIDMimeData, the type the channel slots test for
    // before they accept a drag. One row is enough because the lists allow a single selection. An
    // empty index list or a row without a MapID gives a default MapID.
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        const QVariant id = indexes.isEmpty() ? QVariant() : indexes.first().data(kMapIdRole);
        return new MapIDMimeData(id.canConvert<MapID>() ? id.value<MapID>() : MapID());
    }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
};

QListView* makeInputList(QWidget* parent, const char* name)
{
    auto* list = new QListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setIconSize(QSize(14, 14));
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    list->setDragEnabled(true);
    return list;
}

QFrame* makeInputFrame(
    QWidget* parent, const char* frameName, const char* title, const char* titleName, QListView* list)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(frameName));
    frame->setMinimumWidth(160);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* layout = new QVBoxLayout(frame);
    layout->setSpacing(4);
    auto* label = new QLabel(trWidget(title), frame);
    label->setObjectName(QString::fromLatin1(titleName));
    layout->addWidget(label);
    list->setParent(frame);
    layout->addWidget(list, 1);
    return frame;
}

} // namespace

// Holds the state behind the window and the slots that keep it in step. Models, delegate, watcher
// and clone are owned here; the widgets belong to their Qt parents, so those pointers are plain.
class PresetConfigurationWidget::Impl_ : public QObject
{
    Q_OBJECT
public:
    explicit Impl_(PresetConfigurationWidget* widget)
        : widget_(widget)
        , presets(std::make_unique<ResourceExportPresetModel>(false))
        , delegate(std::make_unique<InputFiltering::EditorFilterDelegate>(allowedCharactersRegex(2)))
    {
    }

public slots:
    // First gathers the MapIDs of the channels of all maps, then gives every row an icon, so a map
    // no longer in use loses its mark in the same pass. An invalid preset gives an empty list and
    // clears the marks.
    void updateMapIdUsed()
    {
        QList<MapID> used;
        try {
            const Object preset = view->data();
            if (preset.isValid()) {
                const int maps = int(preset.arraySize("maps"));
                for (int i = 0; i < maps; ++i) {
                    const Object map = preset.getObjectAt("maps", i);
                    const int channels = int(map.arraySize("channels"));
                    for (int c = 0; c < channels; ++c) {
                        const Struct channel = map.getStructAt("channels", c);
                        const Primitive id = channel.getPrimitive("mapId");
                        const Primitive type = channel.getPrimitive("mapIdType");
                        if (id.type() != PaintData::DataType_ByteArray || type.type() != PaintData::DataType_Enum)
                            throw DataException("DataPrimitive: type mismatch");
                        used << MapID(type.enumValue().value, QByteArray::fromStdString(id.stringValue()));
                    }
                }
            }
        } catch (const DataException& error) {
            logDebugError(ExportChannel::PresetConfigurationWidget).noquote()
                << QStringLiteral("src/export/src/presetconfigurationwidget:%1").arg(__LINE__)
                << QString::fromUtf8(error.what());
            // A preset that can't be read to the end leaves the old marks standing, since a
            // half-filled list would show used maps as unused.
            return;
        }
        for (InputMapsModel* model : inputModels) {
            for (int row = 0; row < model->rowCount(); ++row) {
                QStandardItem* item = model->item(row);
                const MapID id = item->data(kMapIdRole).value<MapID>();
                // Unused rows get a transparent pixmap of the same size, which keeps the labels of
                // all rows in line.
                QPixmap mark(16, 16);
                mark.fill(Qt::transparent);
                if (used.contains(id)) {
                    QColor color = MapIDColor::instance()->colorFor(id);
                    // 80 of 255 is about 31 % opacity, the same tint the channel buttons use for
                    // this source.
                    color.setAlpha(80);
                    QPainter painter(&mark);
                    painter.setPen(Qt::black);
                    painter.setBrush(color);
                    // The one pixel outline reaches past the right and bottom edge of the
                    // rectangle, so 15 by 15 fills the 16 by 16 pixmap exactly.
                    painter.drawRect(QRect(0, 0, 15, 15));
                }
                item->setData(QIcon(mark), Qt::DecorationRole);
            }
        }
    }

    // Runs on every change of a preset row, not just on a rename, so it stops when the text still
    // equals the preset's name.
    void onPresetItemChanged(QStandardItem* item)
    {
        ResourceExportPreset* preset = ResourceExportPresetModel::presetForItem(item);
        if (!preset || preset->name() == item->text() || !ShelfAgent_::instance())
            return;
        ShelfAgent_::instance()->renameExportPreset(preset, item->text());
        // The row takes the name the preset holds after the request, which need not be the typed
        // one. The blocker keeps this `setText` from raising `itemChanged` and entering the slot
        // again.
        const QSignalBlocker blocker(presets.get());
        item->setText(preset->name());
        view->setPresetName(preset->name());
    }

    void onPresetSelectionChanged(const QModelIndex& current, const QModelIndex&)
    {
        ResourceExportPreset* preset = current.isValid() ? presets->presetForIndex(current) : nullptr;
        if (!preset) {
            // The watcher goes first, so that emptying the view can't be taken for an edit and
            // saved.
            watcher.reset();
            view->setData(Object());
            convertedFrame->setEnabled(false);
            return;
        }
        {
            // The lock covers only the cloning. From then on the editor works on its own context
            // and doesn't hold up other users of the resource.
            ResourceLockGuard guard(ResourceLockGuard::Read, preset);
            edited = preset->data().cloneAsContext();
        }
        // Bound to the root of this one clone, so each selected preset needs a watcher of its own.
        watcher = std::make_unique<ObjectWatcher>(edited->root(), true);
        connect(watcher.get(), &ObjectWatcher::dataChanged, this, &Impl_::onPresetHasBeenEdited);
        view->setData(edited->root());
        view->setPresetName(current.data().toString());
        convertedFrame->setEnabled(true);
        updateMapIdUsed();
    }

    // Saves the whole preset, not the single change. The target comes from the current row and the
    // data from the view, so the two must belong together; `onPresetSelectionChanged` sees to that
    // by reloading the view for each new current row.
    void onPresetHasBeenEdited()
    {
        const QModelIndex current = presetList->currentIndex();
        ResourceExportPreset* preset = current.isValid() ? presets->presetForIndex(current) : nullptr;
        if (preset && ShelfAgent_::instance())
            ShelfAgent_::instance()->saveExportPreset(preset, view->data());
        updateMapIdUsed();
    }

    void onPresetListRequestedContextMenu(const QPoint& pos)
    {
        // `pos` is in viewport coordinates, as `indexAt` expects. A click below the last row gives
        // an invalid index and no menu.
        const QModelIndex index = presetList->indexAt(pos);
        if (!index.isValid())
            return;
        QMenu menu(presetList);
        menu.setObjectName(QStringLiteral("presetMenu"));
        QAction* rename = menu.addAction(tr("Rename"));
        QAction* duplicate = menu.addAction(tr("Duplicate"));
        QAction* remove = menu.addAction(tr("Remove"));
        // `exec` gives null when the menu is dismissed, which matches none of the three actions.
        const QAction* chosen = menu.exec(presetList->viewport()->mapToGlobal(pos));
        if (chosen == rename)
            presetList->edit(index);
        else if (chosen == duplicate)
            duplicateRow(index);
        else if (chosen == remove)
            removeRow(index);
    }

public:
    // Asks the agent for a copy, for example `wood_copy` for `wood`, and selects the result.
    // Selecting it raises `currentChanged`, which loads the copy into the editor.
    void duplicateRow(const QModelIndex& index)
    {
        ResourceExportPreset* preset = index.isValid() ? presets->presetForIndex(index) : nullptr;
        if (!preset || !ShelfAgent_::instance())
            return;
        makeCurrent(ShelfAgent_::instance()->duplicateExportPreset(preset, preset->name() + QStringLiteral("_copy")));
    }
    void removeRow(const QModelIndex& index)
    {
        ResourceExportPreset* preset = index.isValid() ? presets->presetForIndex(index) : nullptr;
        if (preset && ShelfAgent_::instance())
            ShelfAgent_::instance()->removeExportPreset(preset);
    }
    void makeCurrent(ResourceExportPreset* preset)
    {
        if (QStandardItem* item = preset ? presets->itemForPreset(preset) : nullptr)
            presetList->setCurrentIndex(item->index());
    }

    PresetConfigurationWidget* widget_;
    std::unique_ptr<ResourceExportPresetModel> presets;
    PresetConfigurationView* view = nullptr;
    std::unique_ptr<DataController> controller;
    // The watcher refers to the root in `edited` but is declared before it, so by default it would
    // be destroyed after it. The widget's destructor resets both by hand in the right order.
    std::unique_ptr<ObjectWatcher> watcher;
    std::unique_ptr<DataContext> edited;
    std::unique_ptr<InputFiltering::EditorFilterDelegate> delegate;
    std::unique_ptr<InputMapsModel> docMaps, meshMaps, convertedMaps;
    QList<InputMapsModel*> inputModels;
    QTreeView* presetList = nullptr;
    QListView* lists[3] = {};
    QFrame* convertedFrame = nullptr;
};

// Selects the first preset only near the end, because the selection slot uses the view, the
// converted maps frame and the input models.
PresetConfigurationWidget::PresetConfigurationWidget()
    : impl_(std::make_unique<Impl_>(this))
{
    Impl_& d = *impl_;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PresetConfigurationWidget"));
    setWindowTitle(trWidget("Export document..."));
    setWindowModality(Qt::ApplicationModal);
    resize(825, 633);
    setMinimumSize(520, 416);
    auto* mainLayout = new QHBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setContentsMargins(0, 8, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitter->setFrameShape(QFrame::StyledPanel);
    splitter->setFrameShadow(QFrame::Raised);
    splitter->setHandleWidth(2);
    splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(splitter);

    auto* presetPanel = new QWidget(splitter);
    presetPanel->setObjectName(QStringLiteral("preset_panel"));
    auto* presetLayout = new QVBoxLayout(presetPanel);
    presetLayout->setSpacing(4);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget(presetPanel);
    header->setObjectName(QStringLiteral("preset_list"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setSpacing(4);
    auto* title = new QLabel(trWidget("Presets"), header);
    title->setObjectName(QStringLiteral("title3"));
    headerLayout->addWidget(title, 1);
    // `connectSlotsByName` finds these buttons by object name: `pressed` of `addPresetButton` goes
    // to `on_addPresetButton_pressed`. Renaming one side alone leaves the button without effect.
    for (const char* name : { "duplicatePresetButton", "removePresetButton", "addPresetButton" }) {
        auto* button = new QToolButton(header);
        button->setObjectName(QString::fromLatin1(name));
        headerLayout->addWidget(button);
    }
    presetLayout->addWidget(header);
    d.presetList = new QTreeView(presetPanel);
    d.presetList->setObjectName(QStringLiteral("presetList"));
    d.presetList->setMinimumWidth(120);
    d.presetList->setHeaderHidden(true);
    d.presetList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    d.presetList->setWordWrap(true);
    d.presetList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d.presetList->setProperty("isWrapping", false);
    presetLayout->addWidget(d.presetList, 1);

    auto* edition = new QWidget(splitter);
    edition->setObjectName(QStringLiteral("editionWidget"));
    auto* editionOuter = new QVBoxLayout(edition);
    editionOuter->setSpacing(0);
    editionOuter->setContentsMargins(0, 0, 0, 0);
    auto* editionLayout = new QVBoxLayout;
    editionLayout->setObjectName(QStringLiteral("editionLayout"));
    editionOuter->addLayout(editionLayout);

    d.lists[0] = makeInputList(this, "docMapsList");
    d.lists[1] = makeInputList(this, "meshMapsList");
    d.lists[2] = makeInputList(this, "virtualMapsList");
    splitter->addWidget(makeInputFrame(splitter, "inputsList2", "Input maps", "title4", d.lists[0]));
    auto* inputsSplitter = new QSplitter(Qt::Vertical, splitter);
    inputsSplitter->setObjectName(QStringLiteral("inputsSplitter"));
    inputsSplitter->setMinimumWidth(160);
    inputsSplitter->setFrameShape(QFrame::StyledPanel);
    inputsSplitter->setFrameShadow(QFrame::Raised);
    inputsSplitter->setHandleWidth(2);
    inputsSplitter->setChildrenCollapsible(false);
    inputsSplitter->addWidget(makeInputFrame(inputsSplitter, "inputsList3", "Mesh maps", "title", d.lists[1]));
    d.convertedFrame = makeInputFrame(inputsSplitter, "inputsList", "Converted maps", "title2", d.lists[2]);
    inputsSplitter->addWidget(d.convertedFrame);
    splitter->addWidget(inputsSplitter);

    d.presetList->setModel(d.presets.get());
    d.presetList->setContextMenuPolicy(Qt::CustomContextMenu);
    d.presetList->setItemDelegate(d.delegate.get());
    d.presetList->setIndentation(0);
    for (int i = 1; i <= 3; ++i)
        if (splitter->handle(i))
            splitter->handle(i)->setAttribute(Qt::WA_Hover);
    if (inputsSplitter->handle(1))
        inputsSplitter->handle(1)->setAttribute(Qt::WA_Hover);
    connect(d.presetList, &QWidget::customContextMenuRequested, &d, &Impl_::onPresetListRequestedContextMenu);
    // The list has this selection model only once its model is set, so the connection has to
    // follow `setModel`, and it has to precede the first `setCurrentIndex`.
    connect(d.presetList->selectionModel(), &QItemSelectionModel::currentChanged, &d, &Impl_::onPresetSelectionChanged);
    connect(d.presets.get(), &QStandardItemModel::itemChanged, &d, &Impl_::onPresetItemChanged);

    d.docMaps = std::make_unique<InputMapsModel>();
    // Sorts the channels by label for display. Bits without a label are left out, and two bits
    // with one label would leave a single row.
    QMap<QString, uint32_t> channels;
    for (uint32_t bit = 1; bit != 0 && bit <= 0x8000000u; bit <<= 1)
        if (!channelTypeLabel(bit, false).isEmpty())
            channels.insert(channelTypeLabel(bit, false), bit);
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        d.docMaps->appendMap(it.key(), MapID(MapIdType::DocumentChannel, unsigned(it.value())));
    d.meshMaps = std::make_unique<InputMapsModel>();
    for (MeshMapUsage usage : { MeshMapUsage_Normal, MeshMapUsage_NormalWorldSpace, MeshMapUsage_ID,
             MeshMapUsage_AmbientOcclusion, MeshMapUsage_Curvature, MeshMapUsage_Position, MeshMapUsage_Thickness })
        d.meshMaps->appendMap(meshMapUsageLabel(usage, false), MapID(MapIdType::MeshMap, unsigned(usage)));
    d.convertedMaps = std::make_unique<InputMapsModel>();
    const QMap<QString, ConvertedMapLabel> converted = convertedMapLabels();
    for (const ConvertedMapLabel& entry : converted)
        d.convertedMaps->appendMap(entry.label, entry.key);
    d.inputModels = { d.docMaps.get(), d.meshMaps.get(), d.convertedMaps.get() };
    for (int i = 0; i < 3; ++i) {
        d.lists[i]->setModel(d.inputModels[i]);
        d.lists[i]->setDragEnabled(true);
        d.lists[i]->setDragDropMode(QAbstractItemView::DragOnly);
    }

    d.view = new PresetConfigurationView(this);
    editionLayout->addWidget(d.view);
    // Both panels are already children of the splitter; inserting them at 0 and 1 fixes the order
    // as presets, output maps, then the input lists.
    splitter->insertWidget(0, presetPanel);
    splitter->insertWidget(1, edition);
    d.controller = std::make_unique<DataController>(nullptr);
    connectSlotsByName(d.view, d.controller.get());

    const QModelIndex first = d.presets->rowCount() > 0 ? d.presets->index(0, 0) : QModelIndex();
    d.presetList->setCurrentIndex(first);
    // With a preset in the list, `setCurrentIndex` has already run the slot. With an empty list
    // the current index doesn't change and no signal comes, so this call is what disables the
    // converted maps and gives the view an empty object.
    d.onPresetSelectionChanged(first, QModelIndex());

    // Needs the named buttons to exist as children already, hence its place at the end.
    QMetaObject::connectSlotsByName(this);
}

// `Impl_` is destroyed before QWidget deletes the child widgets, so a view that still pointed to a
// model or to the delegate would outlive it.
PresetConfigurationWidget::~PresetConfigurationWidget()
{
    Impl_& d = *impl_;
    // The list views go with the widget; their models, the delegate and the edited copy go first, in this order.
    for (QListView* list : d.lists)
        list->setModel(nullptr);
    d.presetList->setModel(nullptr);
    d.presetList->setItemDelegate(nullptr);
    d.convertedMaps.reset();
    d.meshMaps.reset();
    d.docMaps.reset();
    d.delegate.reset();
    // The view lets go of the clone, then the watcher, and only then is the context behind both
    // freed.
    d.view->setData(Object());
    d.watcher.reset();
    d.edited.reset();
    d.controller.reset();
    d.presets.reset();
}

PresetConfigurationView* PresetConfigurationWidget::mapsView() const
{
    return impl_->view;
}

QAbstractItemView* PresetConfigurationWidget::presetList() const
{
    return impl_->presetList;
}

// Null for an index outside 0 to 2.
QAbstractItemView* PresetConfigurationWidget::inputList(int index) const
{
    return index >= 0 && index < 3 ? impl_->lists[index] : nullptr;
}

// The empty preset is made in a local context that ends with this call. The preset the agent
// returns is made current, ready for editing.
void PresetConfigurationWidget::on_addPresetButton_pressed()
{
    if (!ShelfAgent_::instance())
        return;
    DataContext context;
    const Object empty = context.createObject("DataExportPreset");
    impl_->makeCurrent(ShelfAgent_::instance()->createExportPreset(empty));
}

void PresetConfigurationWidget::on_duplicatePresetButton_pressed()
{
    impl_->duplicateRow(impl_->presetList->currentIndex());
}

void PresetConfigurationWidget::on_removePresetButton_pressed()
{
    impl_->removeRow(impl_->presetList->currentIndex());
}

} // namespace Qvx

#include "PresetConfigurationWidget.moc"
