#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <QSize>
#include <memory>

class QContextMenuEvent;
class QMouseEvent;
class QShowEvent;

namespace Qvx {

class DataModifier;
class LayersStackView;

// The row widget of one layer in the layer stack panel: content and mask thumbnails with their effect markers,
// the name (renamed in place), the properties button of instance and instantiated layers, the blending buttons
// of the panel's current channel, and under that line the effect list of the selected zone (0 content, 1 mask).
// Edits leave through the base's request signals, and the effect list's through the row's signals of the same
// signature, for the panel's controller. GUI thread only.
class LayerView : public AbstractDataView
{
    Q_OBJECT
    Q_PROPERTY(QSize tooltipPreviewSize READ tooltipPreviewSize WRITE setTooltipPreviewSize DESIGNABLE true
            SCRIPTABLE true STORED true)
    Q_PROPERTY(QSize thumbnailPreviewSize READ thumbnailPreviewSize WRITE setThumbnailPreviewSize DESIGNABLE true
            SCRIPTABLE true STORED true)

public:
    enum Zone
    {
        ContentZone = 0,
        MaskZone = 1,
    };

    // The panel is the Qt parent and the panel the row selects through; a row outside a panel (null) lists no
    // effects and selects nothing.
    explicit LayerView(LayersStackView* panel = nullptr);
    ~LayerView() override;

    QSize tooltipPreviewSize() const;
    void setTooltipPreviewSize(const QSize& size);
    QSize thumbnailPreviewSize() const;
    void setThumbnailPreviewSize(const QSize& size);

    int selectedZone() const;
    // Stores a different zone, then refreshes the zone frames and re-targets the effect list.
    void setSelectedZone(int zone);
    void setSelectedPart(int part) { setSelectedZone(part); }
    // The layer line; the panel tests presses, drags and rubber bands against its rectangle.
    QWidget* layerWidget() const;

public slots:
    // A press the panel's list delivered for this row, before the panel applies its own selection: on a
    // selected layer a press on the other zone's thumbnail moves the zone there.
    void onLayerClicked(const QMouseEvent* event);
    // Hides the layer, or shows it with every hidden folder around it, under one "Show/Hide layer" macro on
    // `modifier`, or on a modifier of the project's undo stack when null.
    void onEnableStateChanged(bool enable, Qvx::DataModifier* modifier = nullptr);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
