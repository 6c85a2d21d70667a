/*
 * Keeps a layer row's thumbnail buttons in step with the previews, the mask's enabled state and
 * the selection. setLayer only records the layer and its ids; icons arrive through takeIcons or a
 * previews announcement, and the two icon setters compare cache keys before paintThumbnail draws.
 * A refresh is therefore needed after setLayer for stored previews to appear. Separately,
 * updateZoneStates derives the buttons' "state" style property from the edition target, the
 * selected zone and the panel's selection. Tooltip pictures wait on the button as a property until
 * a tooltip is requested.
 */
#include "views/src/LayerRowThumbnails.h"

#include "data/src/DataException.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/PreviewsUtils.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/StyleProperties.h"
#include "previews/src/PreviewsManager.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsLogChannels.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace Qvx {

namespace {

// The tooltip picture a button shows once its tooltip is asked for.
constexpr const char* kPendingToolTip = "pendingPreviewToolTip";

const QString& crossIconPath()
{
    static const QString path = QStringLiteral("style:views/icons/icon_cross_red.svg");
    return path;
}

// What the button is shown at: its own screen's ratio, else the application's.
qreal ratioOf(const QWidget* widget)
{
    const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    // A ratio of zero would give empty pictures and a division by zero in paintThumbnail, hence
    // the fallback to 1.
    return ratio > 0 ? ratio : 1.0;
}

// The icon's picture of `size` logical pixels at `ratio` device pixels each.
QPixmap pixmapAt(const QIcon& icon, const QSize& size, qreal ratio)
{
    // For example, 24 x 24 at a ratio of 1.5 is 36 x 36 device pixels; at 1.3 the product 31.2
    // rounds to 31.
    const QSize device(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
    // With high-density pixmaps on, the icon scales a logical size itself (by the application's ratio).
    const bool scales = QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
    QPixmap pixmap = icon.pixmap(scales ? size : device, QIcon::Normal, QIcon::Off);
    // An icon may return a smaller picture than asked for, or one made for the application's ratio
    // and not this screen's. Scaling to the exact device size keeps the rectangles in
    // paintThumbnail right; a picture of other proportions is stretched.
    if (!pixmap.isNull() && pixmap.size() != device)
        pixmap = pixmap.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // This changes no pixels, only the logical size at which the picture counts.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

LayerRowThumbnails::LayerRowThumbnails(QAbstractButton* content, QAbstractButton* mask,
    QAbstractButton* properties, LayersStackView* panel, QObject* parent)
    : QObject(parent)
    , content_(content)
    , mask_(mask)
    , properties_(properties)
    , panel_(panel)
{
    // Until a preview arrives the thumbnails are plain white.
    QPixmap white(thumbnailSize_);
    white.fill(Qt::white);
    for (QAbstractButton* button : { content_, mask_ }) {
        if (!button)
            continue;
        button->setIconSize(thumbnailSize_);
        // A filter sees the tooltip event before the button does, which leaves time to write the
        // tooltip.
        button->installEventFilter(this);
        if (button->icon().isNull())
            button->setIcon(QIcon(white));
    }
    // Without a previews service the thumbnails follow only refresh and direct calls of the
    // setters.
    if (PreviewsManager_* manager = PreviewsManager_::instance())
        connect(manager, &PreviewsManager_::previewsUpdated, this, &LayerRowThumbnails::onPreviewGenerated);
    connect(K7AppState::instance(), &K7AppState::editionTargetChanged, this,
        &LayerRowThumbnails::updateZoneStates);
    if (panel_) {
        connect(panel_, &LayersStackView::currentChannelTypeChanged, this, &LayerRowThumbnails::refresh);
        // With `this` as context, the lambda is disconnected when this object is destroyed.
        connect(panel_, &LayersStackView::selectionChanged, this,
            [this] { updateZoneStates(K7AppState::instance()->editionTarget()); });
    }
}

LayerRowThumbnails::~LayerRowThumbnails() = default;

Object LayerRowThumbnails::previewObject(const Object& layer)
{
    if (!layer.isValid())
        return Object();
    // A data error ends like an unknown layer type, in a null object, for which takeIcons stores a
    // null icon.
    try {
        switch (LayerPresenter(layer).layerType()) {
        case LayerPresenter::Paint:
        case LayerPresenter::Fill:
            return layer.getObject("actions");
        case LayerPresenter::Folder:
            return layer.getObject("subStack");
        case LayerPresenter::Instance:
            return layer;
        default:
            return Object();
        }
    } catch (const DataException& error) {
        logCaught(kLayerViewLog, __FILE__, __LINE__, error);
    }
    return Object();
}

Object LayerRowThumbnails::maskStack() const
{
    try {
        // The member is looked up first so that getObject is called only on a layer that has it.
        if (layer_.isValid() && layer_.findMember("maskActions")) {
            const Object stack = layer_.getObject("maskActions");
            if (stack.isValid())
                return stack;
        }
    } catch (const DataException& error) {
        logCaught(kLayerViewLog, __FILE__, __LINE__, error);
    }
    return Object();
}

bool LayerRowThumbnails::maskEnabled() const
{
    return layer_.isValid() && LayerPresenter(layer_).maskEnabled();
}

void LayerRowThumbnails::setLayer(const Object& layer)
{
    // Setting the same layer again keeps the drawn keys, so nothing is repainted needlessly. A
    // stack replaced within that layer is picked up by takeIcons.
    if (layer == layer_)
        return;
    layer_ = layer;
    // Another layer's pictures are drawn afresh, whatever their keys.
    contentIcon_ = maskIcon_ = QIcon();
    drawnContentKey_ = drawnMaskKey_ = 0;
    shownMaskState_ = true;
    previewObject_ = previewObject(layer_);
    maskStack_ = maskStack();
    rememberIds();
}

void LayerRowThumbnails::rememberIds()
{
    // onPreviewGenerated compares these texts, so they must be renewed whenever either object
    // changes; with stale ids the row would reject its own announcements.
    previewId_ = previewObject_.isValid() ? QString::number(previewObject_.uid()) : QString();
    maskId_ = maskStack_.isValid() ? QString::number(maskStack_.uid()) : QString();
}

void LayerRowThumbnails::setSelectedZone(int zone)
{
    selectedZone_ = zone;
    updateZoneStates(K7AppState::instance()->editionTarget());
}

QString LayerRowThumbnails::contentKey() const
{
    return channelPreviewKey(uint32_t(panel_ ? panel_->currentChannelType() : 0));
}

void LayerRowThumbnails::refresh()
{
    takeIcons();
    refreshThumbnails();
}

void LayerRowThumbnails::setThumbnailSize(const QSize& size)
{
    if (size == thumbnailSize_)
        return;
    thumbnailSize_ = size;
    // The next drawing is at the new size, whatever the keys.
    drawnContentKey_ = drawnMaskKey_ = 0;
    for (QAbstractButton* button : { content_, mask_ })
        if (button)
            button->setIconSize(size);
}

void LayerRowThumbnails::takeIcons()
{
    // Both objects are looked up again, since the layer may have been given another stack after
    // setLayer.
    previewObject_ = previewObject(layer_);
    maskStack_ = maskStack();
    rememberIds();
    const IObjectPreviews* previews = objectPreviews();
    if (previews && previewObject_.isValid())
        contentIcon_ = previews->objectPreviews(previewObject_).value(contentKey());
    else
        contentIcon_ = QIcon();
    // Without a mask stack the stored icon is left alone; refreshThumbnails makes the same test
    // before using it.
    if (maskStack_.isValid())
        maskIcon_ = previews ? previews->objectPreviews(maskStack_).value(kDefaultPreviewKey) : QIcon();
}

void LayerRowThumbnails::setContentIcon(const QIcon& icon)
{
    contentIcon_ = icon;
    // A null icon keeps the picture shown.
    if (icon.isNull() || icon.cacheKey() == drawnContentKey_)
        return;
    drawnContentKey_ = icon.cacheKey();
    paintThumbnail(content_, icon, true);
}

void LayerRowThumbnails::setMaskIcon(const QIcon& icon)
{
    maskIcon_ = icon;
    // Switching the mask on or off changes the cross but not the icon's key, so the state is
    // compared too. With an unchanged key, going from enabled to disabled repaints once, and a
    // further call in the same state returns early.
    const bool enabled = maskEnabled();
    if (icon.isNull() || (icon.cacheKey() == drawnMaskKey_ && enabled == shownMaskState_))
        return;
    drawnMaskKey_ = icon.cacheKey();
    shownMaskState_ = enabled;
    paintThumbnail(mask_, icon, enabled);
}

void LayerRowThumbnails::refreshThumbnails()
{
    setContentIcon(contentIcon_);
    if (maskStack_.isValid())
        setMaskIcon(maskIcon_);
    updateZoneStates(K7AppState::instance()->editionTarget());
}

void LayerRowThumbnails::paintThumbnail(QAbstractButton* button, const QIcon& icon, bool enabled)
{
    if (icon.isNull() || !button)
        return;
    const qreal ratio = ratioOf(button);
    const QPixmap source = pixmapAt(icon, thumbnailSize_, ratio);
    const qreal r = source.devicePixelRatio();
    QPixmap canvas(source.size());
    canvas.setDevicePixelRatio(r);
    canvas.fill(Qt::transparent);
    {
        // The painter lives only in this block, so painting has ended before the canvas is copied
        // into an icon.
        QPainter painter(&canvas);
        // Device-pixel coordinates: the border is whole device pixels at any ratio.
        painter.scale(1.0 / r, 1.0 / r);
        const int border = int(std::lround(r));
        const int twice = int(std::lround(2 * r));
        // At a ratio of 1 a 24 x 24 thumbnail has a 1 pixel border and a 22 x 22 inner area at (1,
        // 1); at 2 the canvas is 48 x 48, the border 2 and the inner area 44 x 44.
        const QRect inner(QPoint(border, border), source.size() - QSize(twice, twice));
        // Source mode copies the picture with its own alpha, while the cross needs SourceOver to
        // leave the picture visible around it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The same rectangle is target and source, so the border crops the picture's edge and does
        // not shrink it.
        painter.drawPixmap(inner, source, inner);
        if (!enabled) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const QPixmap cross = QIcon(crossIconPath()).pixmap(source.size());
            // The cross is fitted to the whole canvas, border included, whatever size the icon
            // returned.
            painter.drawPixmap(QRect(QPoint(0, 0), source.size()), cross);
        }
    }
    button->setIcon(QIcon(canvas));
    // The tooltip's PNG is written when the tooltip is asked for: encoding it costs more than the drawing.
    button->setProperty(kPendingToolTip, icon.pixmap(tooltipPreviewSize_, QIcon::Normal, QIcon::Off));
    ++drawCount_;
}

QString LayerRowThumbnails::toolTipOf(QAbstractButton* button)
{
    if (!button)
        return QString();
    const QVariant pending = button->property(kPendingToolTip);
    if (pending.isValid()) {
        // Removing the pending picture ensures it is encoded once; later calls return the finished
        // tooltip until paintThumbnail stores a new picture.
        button->setProperty(kPendingToolTip, QVariant());
        button->setToolTip(previewImageHtml(pending.value<QPixmap>()));
    }
    return button->toolTip();
}

bool LayerRowThumbnails::eventFilter(QObject* watched, QEvent* event)
{
    // The call is made for its side effect, and its result is dropped. The event then goes on to
    // the button, which shows the text just written. The cast holds because `watched` is one of
    // the two buttons.
    if (event->type() == QEvent::ToolTip && (watched == content_ || watched == mask_))
        toolTipOf(static_cast<QAbstractButton*>(watched));
    return QObject::eventFilter(watched, event);
}

void LayerRowThumbnails::onPreviewGenerated(const PreviewsKey& key, const Previews& previews)
{
    // The uid text first: most announcements are for the other rows' objects.
    if (key.id == previewId_ && key.designates(previewObject_))
        setContentIcon(previews.value(contentKey()));
    else if (key.id == maskId_ && key.designates(maskStack_))
        setMaskIcon(previews.value(kDefaultPreviewKey));
    else
        ++rejectedCount_;
}

void LayerRowThumbnails::updateZoneStates(const Object& editionTarget)
{
    bool single = false;
    if (panel_) {
        const QVector<SelectionItem> items = panel_->selectedItems();
        // True only when this row's layer is the whole selection; with several layers selected it
        // is false for each row.
        single = items.size() == 1 && items.front().object == layer_;
    }
    const EditionTargetPresenter target(editionTarget);
    // The edition target counts only when it is this very layer and of the layer kind; any other
    // target leaves the zone frames in force.
    const bool targeted = layer_.isValid() && editionTarget == layer_ && target.isValid()
        && target.targetKind() == EditionTargetPresenter::LayerTarget;
    // When the layer is not targeted and is selected alone, zone 0 gives the content state 2 and
    // the mask 0, and zone 1 the reverse; otherwise the framed button gets 1. When it is targeted,
    // both thumbnails get 0 and the properties button gets 2 if the layer is selected alone, else
    // 1.
    const int framed = single ? 2 : 1;
    if (content_)
        setStyleProperty(content_, "state", selectedZone_ == 1 || targeted ? 0 : framed);
    if (mask_)
        setStyleProperty(mask_, "state", selectedZone_ == 0 || targeted ? 0 : framed);
    if (properties_)
        setStyleProperty(properties_, "state", targeted && single ? 2 : 1);
}

} // namespace Qvx
