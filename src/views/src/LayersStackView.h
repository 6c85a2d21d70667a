#pragma once

#include "dataviews/src/AbstractDataView.h"
#include "views/src/AnchorReferences.h"
#include "views/src/LayerActions.h"
#include "views/src/SelectionItem.h"

#include <QModelIndex>
#include <QPoint>
#include <QVector>
#include <memory>
#include <vector>

namespace Qvx {

class AbstractResource;
class ObjectMimeData;
class LayerView;
class LayersStackViewUpdater;
class ListView;

// The layer stack panel: the rows of the edited DataStackLayers (top of the stack on top), its tool bar and
// menus, the panel selection and its link with the application's edition target. Every document edit leaves
// through the request signals, framed by a named macro, so that the paired DataLayersStackController makes
// one undo step per gesture; only the visibility drag edits through its own modifier. GUI thread only.
class LayersStackView : public AbstractDataView
{
    Q_OBJECT

public:
    // Where new or moved layers go: a DataStackLayers and a position in its "items"; a null stack and -1 when
    // nothing may be inserted.
    struct InsertionPoint
    {
        Object stack;
        int32_t index = -1;
    };

    using MenuRole = LayerActions::MenuRole;

    explicit LayersStackView(QWidget* parent = nullptr);
    ~LayersStackView() override;

    ListView* listView() const;
    LayerActions* layerActions() const;
    // The row widget of a layer; null when the layer has no row.
    LayerView* layerWidget(const Object& layer) const;
    // The markers' updater of the shown stack; null while none is shown.
    LayersStackViewUpdater* updater() const;

    // Row numbers of a row of listView()'s model, top level first; empty for the root.
    QVector<int> rowPath(const QModelIndex& index) const;

    // The channel type chosen in the channel selector; 0 when none converts.
    int currentChannelType() const;

    // The rows' selected zones into a DataStackState's "layersState" and back (saveLayersState and
    // restoreLayersState).
    void saveState(Object state);
    void restoreState(const Object& state);

    // The panel selection in order (layers, effects or mask actions), and as items carrying each layer's
    // selected part.
    const std::vector<Object>& selectedObjects() const;
    QVector<SelectionItem> selectedItems() const;
    static QVector<Object> selectionObjects(const QVector<SelectionItem>& items);
    // Options: 1 adds to the selection, 2 opens the collapsed folders around each item (directly, no undo step),
    // 4 makes a single selected layer itself the edition target instead of the first effect of its selected
    // zone. A data error reaches the caller.
    void select(const QVector<SelectionItem>& items, int options);
    void selectItem(const SelectionItem& item, int options);
    // The objects with the zone their rows show now.
    void select(const std::vector<Object>& objects, int options);
    // Selects a valid item's object, revealing it; always true. A data error is logged.
    bool selectForContextMenu(const SelectionItem& item);
    void clearSelection();
    // The zone the layer's row shows selected; 0 for anything without a row.
    int selectedZone(const Object& layer) const;

    Object addLayer();
    Object addFolder(bool select = true);
    Object addFillLayer();
    void setSelectionColorTag(int tag);

    // The layer a shelf resource stands for (PanelFactories::layerResources), its mesh maps those of the
    // texture set above `stack` (a DataMaterialStack); null for a resource of another kind. Not inserted.
    Object createLayerWithResource(const Object& stack, const AbstractResource* resource);
    // ... appended on top of the panel's stack.
    Object addLayerWithResource(const Object& stack, const AbstractResource* resource);
    // A resource dropped on the mesh: one "Drag&Drop resource" step, the new layer selected.
    void dropResource(const AbstractResource* resource);
    // ... on the part of identifier colour `color`: one "Drag&Drop resource with mask" step.
    void dropResourceWithMask(const AbstractResource* resource, PaintData::Float3 color);
    // Appends `color` to a colour-selection action's colours.
    void addColorSelection(const Object& action, PaintData::Float3 color);
    // Adds `matId` to the last action of the layer's mask; null when the layer has no mask action.
    Object addMaskWithColor(const Object& layer, PaintData::Float3 matId);
    // Gives the layer a new mask selecting `matId` of the identifier map and appends it on top.
    Object createMaskWithColor(const Object& layer, PaintData::Float3 matId);
    // The resource's layer restricted to one identifier colour; the same resource dropped again on another
    // colour grows the top layer's selection instead of stacking a copy.
    Object addLayerAndMaskWithResource(const Object& stack, const AbstractResource* resource, PaintData::Float3 matId);

    InsertionPoint insertionPoint() const;
    // Where a drop on the row of `target` at `position` (0 none, 1 onto, 2 above, 4 below) goes; `dropAction`
    // Qt::MoveAction discounts the dragged items that leave the stack below the destination. `leaveFolder`
    // steps out of the folders whose bottom the drop lies under.
    InsertionPoint dropInsertionPoint(const Object& target, int position, int dropAction,
        const QVector<SelectionItem>& items, bool leaveFolder) const;
    bool moveChangesOrder(const QVector<SelectionItem>& items, const InsertionPoint& point) const;
    static QString nextCopyLabel(const Object& stack, const QString& label);
    void groupLayers();
    QVector<SelectionItem> moveItems(const QVector<SelectionItem>& items, const InsertionPoint& point);
    QVector<SelectionItem> duplicateSelection();
    QVector<SelectionItem> pasteItems(
        const QVector<SelectionItem>& items, const std::vector<ReferenceLink>& followers = {});
    // The copies inserted at `point` (a duplicate, or a copy drop), under "Copy layer(s)"; links between the
    // items follow the copies, and `followers` (of a cut, by the items' anchor uids) follow the inserted anchors.
    QVector<SelectionItem> pasteItemsAt(const QVector<SelectionItem>& items, const InsertionPoint& point,
        const std::vector<ReferenceLink>& followers = {});
    // References to anchors of the removed layers keep their anchor's label; `followers` gets their links.
    void removeItems(
        const std::vector<Object>& objects, const QString& name, std::vector<ReferenceLink>* followers = nullptr);
    void removeLayers();
    void openDestinationFolder(const Object& stack);

    // Detached copies for the clipboard, their mesh maps made generic; the cut also removes the layers in one
    // undo step "Cut layer(s)", and gives in `followers` the links that followed their anchors from outside,
    // by the copies' anchor uids, for the paste.
    QVector<SelectionItem> copySelection() const;
    QVector<SelectionItem> cutSelection(std::vector<ReferenceLink>* followers = nullptr);
    SelectionItem copyLayerPart(const SelectionItem& item) const;
    // Replaces the target layer's content or mask stack by a copy of the source's same part.
    SelectionItem pasteLayerPart(const SelectionItem& target, const SelectionItem& source);
    // An instance layer of the document layer the source was copied from, at the insertion point; an empty
    // item when that layer is gone.
    SelectionItem instantiateLayer(const SelectionItem& source);

    // The content of a drag of this panel's selection (its outermost items); a drop recognises it as the
    // panel's own drag even where the drop event names no source.
    ObjectMimeData* makeDragData() const;

signals:
    void currentChannelTypeChanged();
    void selectionChanged();
    void update_mesh_maps_requested(Object materialDest, Object layer);
    void invert_mask_requested(Object layerData);

public slots:
    // A popup of the layer actions of `wantedRole` at global position `pos`, or of the several-items kind
    // (128) unless exactly one object is selected.
    void onContextMenuRequested(QPoint pos, MenuRole wantedRole);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void watchData(const Object& object) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEvent* event) override;

private:
    void insertNewItem(const Object& item, const QString& macro);

    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

// One item per object, in order: a layer with the zone its row shows, anything else zone 0.
QVector<SelectionItem> selectionItemsOf(const std::vector<Object>& objects, const LayersStackView* panel);

} // namespace Qvx
