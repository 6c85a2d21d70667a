/*
 * Turns Qt drag events on a viewer into new layers or a new environment, calling the viewer only
 * through the optional functions of Target. dragEnter classifies the first resource and remembers
 * the display settings, dragMove picks under the cursor and switches those settings, and drop
 * picks once more and applies the resource. Both drop and dragLeave finish in endDrag, which puts
 * the settings back and forgets the resource. The help box is painted into an image by paintHelp
 * and shown by drawHelp while a drag is active.
 */
#include "painteditor/src/ViewerDropHandler.h"

#include "datautils/src/LayerLabels.h"
#include "oglutils/src/GuiOverlay.h"
#include "painteditor/src/IViewerDropFilters.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceUrl.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

namespace Qvx {

void ViewerDropHandler::OverlayDeleter::operator()(OGLHelpers::OverlayTexture* overlay) const
{
    OGLHelpers::OverlayTexture::destroy(overlay);
}

ViewerDropHandler::ViewerDropHandler(Target target)
    : target_(std::move(target))
    , helpOverlay_(new OGLHelpers::OverlayTexture())
{
}

ViewerDropHandler::~ViewerDropHandler() = default;

void ViewerDropHandler::dragEnter(QDragEnterEvent* event)
{
    // Only the first resource decides; further ones in the same drag are not looked at.
    const QList<AbstractResource*> resources = resourcesFromMimeData(event->mimeData());
    AbstractResource* first = resources.isEmpty() ? nullptr : resources.first();
    const IViewerDropFilters* filters = target_.filters ? target_.filters() : nullptr;
    if (!first || !filters) {
        event->ignore();
        return;
    }
    if (filters->isMaterial(*first)) {
        kind_ = MaterialDrag;
        resource_ = first;
        // Read before track can switch the viewer to the ID map, since these values are what the
        // viewer returns to. Without a getter the fallbacks are 2 and 0.
        savedDisplayMode_ = target_.displayMode ? target_.displayMode() : 2;
        savedMeshMapUsage_ = target_.meshMapUsage ? target_.meshMapUsage() : 0;
        event->acceptProposedAction();
        return;
    }
    if ((first->usage() & AbstractResource::ENVIRONMENT) && filters->isEnvironment(*first)) {
        kind_ = EnvironmentDrag;
        resource_ = first;
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

// Tells whether a drop at this position would be accepted. An environment is accepted everywhere;
// a material needs the matching pick function, and the answer is the one that function returns.
bool ViewerDropHandler::track(const QPoint& position, Qt::KeyboardModifiers modifiers)
{
    if (kind_ == EnvironmentDrag)
        return true;
    if (kind_ != MaterialDrag)
        return false;
    if (modifiers & Qt::ControlModifier) {
        return target_.pickMaterialPortion && target_.pickMaterialPortion(position, [this](const PortionPick& pick) {
            // The ID map shows which portion the drop would take.
            if (target_.setDisplayMode)
                target_.setDisplayMode(1);
            if (target_.setMeshMapUsage)
                target_.setMeshMapUsage(0);
            return target_.highlightMaterialPortion ? target_.highlightMaterialPortion(pick) : pick.has_value();
        });
    }
    // Without Control the saved display settings are written back on each pick callback, so
    // releasing the key in the middle of a drag leaves the ID map again.
    return target_.pickMaterial && target_.pickMaterial(position, [this](const MaterialPick& pick) {
        if (target_.setDisplayMode)
            target_.setDisplayMode(savedDisplayMode_);
        if (target_.setMeshMapUsage)
            target_.setMeshMapUsage(savedMeshMapUsage_);
        return target_.highlightMaterial ? target_.highlightMaterial(pick) : pick.has_value();
    });
}

void ViewerDropHandler::dragMove(QDragMoveEvent* event)
{
    event->setAccepted(track(event->pos(), event->keyboardModifiers()));
}

void ViewerDropHandler::dragLeave(QDragLeaveEvent* event)
{
    endDrag();
    event->accept();
}

// The target is picked afresh from the position and modifiers of the drop event, so Control counts
// as it is at the moment of release, not as it was during the last move.
void ViewerDropHandler::drop(QDropEvent* event)
{
    AbstractResource* resource = resource_;
    if (kind_ == MaterialDrag && (event->keyboardModifiers() & Qt::ControlModifier)) {
        if (target_.pickMaterialPortion)
            target_.pickMaterialPortion(event->pos(), [&](const PortionPick& pick) {
                if (pick && target_.newLayerAndMask)
                    target_.newLayerAndMask(resource, pick->first, pick->second);
                return pick.has_value();
            });
    } else if (kind_ == MaterialDrag) {
        if (target_.pickMaterial)
            target_.pickMaterial(event->pos(), [&](const MaterialPick& pick) {
                if (pick && pick->isValid() && target_.newLayer)
                    target_.newLayer(resource, *pick);
                return pick.has_value();
            });
    } else if (kind_ == EnvironmentDrag) {
        if (target_.setEnvironmentUrl)
            target_.setEnvironmentUrl(resource->resourceUrl().absolute().toString());
    }
    // Comes after the branches above because it clears the kind and the resource they depend on.
    endDrag();
    event->accept();
}

void ViewerDropHandler::endDrag()
{
    // Without an active drag the saved values may stem from an earlier one, and writing them would
    // override what the user has chosen since.
    if (kind_ == NoDrag)
        return;
    if (target_.setDisplayMode)
        target_.setDisplayMode(savedDisplayMode_);
    if (target_.setMeshMapUsage)
        target_.setMeshMapUsage(savedMeshMapUsage_);
    if (target_.highlightMaterial)
        target_.highlightMaterial(std::nullopt);
    resource_ = nullptr;
    kind_ = NoDrag;
}

QString ViewerDropHandler::keyPrefix()
{
    // A sequence made of the modifier alone gives its native name with the separator where the
    // platform uses one, for example "Ctrl+", so the gesture text can be appended directly.
    return QKeySequence(int(Qt::ControlModifier)).toString(QKeySequence::NativeText);
}

QSize ViewerDropHandler::helpSize(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int w1 = metrics.horizontalAdvance(keyPrefix() + QObject::tr("Drag&Drop"));
    // The 30 covers a margin of 10 on the left, a gap of 10 between the columns and 10 on the
    // right. With columns of 100 and 200 the box is 330 wide and the second column runs from 120
    // to 320, matching the positions in paintHelp.
    return QSize(w1 + metrics.horizontalAdvance(QObject::tr("Material on a portion of a mesh")) + 30, kHelpHeight);
}

void ViewerDropHandler::paintHelp(QImage& image, const QFont& font)
{
    const QSize logical = helpSize(font);
    image.fill(QColor(40, 40, 40, 150));
    QPainter painter(&image);
    // The image has the device size of the box.
    const qreal ratio = logical.width() > 0 ? qreal(image.width()) / qreal(logical.width()) : 1.0;
    // Lets the drawing below use logical coordinates: an image 660 wide for a box of 330 gives a
    // scale of 2.
    painter.scale(ratio, ratio);
    painter.setFont(font);
    painter.setPen(QColor(220, 220, 220));
    const QFontMetrics metrics(font);
    const QString prefix = keyPrefix();
    const int w1 = metrics.horizontalAdvance(prefix + QObject::tr("Drag&Drop"));
    // The points are text baselines, so the line at 20 stands above the one at 40 within the box
    // height of 50.
    painter.drawText(QPoint(10, 40), QObject::tr("Drag&Drop"));
    painter.drawText(QPoint(w1 + 20, 40), QObject::tr("Material on a mesh"));
    painter.drawText(QPoint(10, 20), prefix + QObject::tr("Drag&Drop"));
    painter.drawText(QPoint(w1 + 20, 20), QObject::tr("Material on a portion of a mesh"));
}

void ViewerDropHandler::drawHelp(QWidget* widget, OglUtils::OglContextData& context)
{
    if (kind_ == NoDrag || !widget)
        return;
    const QFont font = widget->font();
    const QSize size = helpSize(font);
    OGLHelpers::OverlayArea area;
    area.width = size.width();
    area.height = size.height();
    area.pixelRatio = std::max(1, widget->devicePixelRatio());
    // The font is captured by value, so the painting function does not depend on this local
    // variable.
    OGLHelpers::drawOverlay(*helpOverlay_, [font](QImage& image) { paintHelp(image, font); }, area, context);
}

void ViewerDropHandler::releaseHelp()
{
    // Resets the overlay object, not the pointer: helpOverlay_ stays non-null and drawHelp can
    // still dereference it.
    helpOverlay_->reset();
}

} // namespace Qvx
