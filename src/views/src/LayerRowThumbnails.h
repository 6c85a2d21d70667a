#pragma once

#include "data/src/Object.h"
#include "previews/src/PreviewsKey.h"

#include <QIcon>
#include <QObject>
#include <QSize>

class QAbstractButton;

namespace Qvx {

class LayersStackView;

// The two thumbnails of a layer row and the frames marking its selected zone. The content thumbnail shows the
// previews of the layer's preview object under the panel's current channel, the mask thumbnail the default
// preview of its mask stack; both are taken from the installed object previews and follow the previews
// service's announcements. A thumbnail is redrawn only when its icon's cache key changes (or, for the mask,
// its enabled state); announcements for other objects are rejected by their key before any drawing. GUI
// thread only.
class LayerRowThumbnails : public QObject
{
    Q_OBJECT

public:
    // Buttons may be null (nothing drawn on them); the panel, when given, supplies the channel and selection.
    LayerRowThumbnails(QAbstractButton* content, QAbstractButton* mask, QAbstractButton* properties,
        LayersStackView* panel, QObject* parent);
    ~LayerRowThumbnails() override;

    // The object whose previews make the content thumbnail: the "actions" stack of paint and fill layers, the
    // "subStack" of a folder, an instance layer itself; null otherwise.
    static Object previewObject(const Object& layer);

    void setLayer(const Object& layer);
    const Object& layer() const { return layer_; }
    void setSelectedZone(int zone);
    // The key of the content previews: the panel's channel in decimal (0 without a panel).
    QString contentKey() const;

    QSize thumbnailSize() const { return thumbnailSize_; }
    void setThumbnailSize(const QSize& size);
    QSize tooltipPreviewSize() const { return tooltipPreviewSize_; }
    void setTooltipPreviewSize(const QSize& size) { tooltipPreviewSize_ = size; }

    // Takes the stored icons from the object previews (the content's under the current channel, the mask's
    // when the layer has a mask stack); draws nothing.
    void takeIcons();
    // takeIcons, then refreshThumbnails.
    void refresh();
    void setContentIcon(const QIcon& icon);
    void setMaskIcon(const QIcon& icon);
    // Draws the stored icons where they changed (the mask also when only its enabled state did), then updates
    // the frames for the current edition target.
    void refreshThumbnails();
    void updateZoneStates(const Object& editionTarget);
    // Draws the icon on the button at the thumbnail size with a transparent border of one logical pixel and a red
    // cross over it when not enabled, and gives the button the icon's picture at the tooltip size as tooltip;
    // a null icon draws nothing.
    void paintThumbnail(QAbstractButton* button, const QIcon& icon, bool enabled);

    // The button's tooltip, its pending picture written first (as a tooltip event does).
    static QString toolTipOf(QAbstractButton* button);

    // Thumbnails drawn and announcements rejected by key, since construction.
    int drawCount() const { return drawCount_; }
    int rejectedCount() const { return rejectedCount_; }

public slots:
    void onPreviewGenerated(const Qvx::PreviewsKey& key, const Qvx::Previews& previews);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool maskEnabled() const;
    Object maskStack() const;
    void rememberIds();

    QAbstractButton* content_;
    QAbstractButton* mask_;
    QAbstractButton* properties_;
    LayersStackView* panel_;
    Object layer_;
    Object previewObject_;
    Object maskStack_;
    // Their uids as the previews keys write them; empty for none.
    QString previewId_;
    QString maskId_;
    QIcon contentIcon_;
    QIcon maskIcon_;
    // The icons the buttons show, by cache key.
    qint64 drawnContentKey_ = 0;
    qint64 drawnMaskKey_ = 0;
    bool shownMaskState_ = true;
    int selectedZone_ = 0;
    QSize thumbnailSize_ { 24, 24 };
    QSize tooltipPreviewSize_ { 128, 128 };
    int drawCount_ = 0;
    int rejectedCount_ = 0;
};

} // namespace Qvx
