/*
 * Records which viewer is being manipulated and how, and chooses the mouse cursor that goes with
 * it. setState() passes the kind on to the viewer, picks a cursor and announces the change;
 * reset() undoes all of that. The cursor is stored when the state is set, except for gizmos, whose
 * cursor overrideCursor() asks for on each call.
 */
#include "painteditor/src/ManipulationState.h"

#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/PaintViewer.h"
#include "renderer/src/InteractiveViewportSystem.h"

#include <QFile>
#include <QGLViewer/camera.h>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace Qvx {

// The tool type is kept as a pointer and read at each start of painting, so it must outlive this
// object and follows tool changes without a call.
ManipulationState::ManipulationState(InteractiveViewportSystem* gizmos, const int* toolType,
    std::function<int(PaintViewer*)> stencilMode, QObject* parent)
    : QObject(parent)
    , gizmos_(gizmos)
    , toolType_(toolType)
    , stencilMode_(std::move(stencilMode))
{
}

ManipulationState::~ManipulationState() = default;

QCursor ManipulationState::namedCursor(const QString& name)
{
    // Each name is rendered once and kept for the life of the process, so a style set later does
    // not affect cursors already used.
    static QHash<QString, QCursor> cursors;
    const auto found = cursors.constFind(name);
    if (found != cursors.constEnd())
        return *found;
    initPaintEditorResources();
    // The style may restyle the cursors; the bundled ones stand in where it has none.
    const QString file = QStringLiteral("painteditor/cursors/%1.svg").arg(name);
    const QString styled = QStringLiteral("style:") + file;
    QSvgRenderer renderer(QFile::exists(styled) ? styled : QStringLiteral(":/") + file);
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined content, which would show around the drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Painting has to end before the pixmap is handed to the cursor.
    painter.end();
    const bool picker = name == QLatin1String("picker");
    // The hot spot is the centre of the 32 x 32 image, except for the picker, which points with
    // its lower left at (7, 27).
    const QCursor cursor(pixmap, picker ? 7 : 16, picker ? 27 : 16);
    cursors.insert(name, cursor);
    return cursor;
}

// Announces the change on every call, even when the state is the same. Where a case chooses no
// cursor, such as a camera action other than the three handled, the previous one stays.
void ManipulationState::setState(PaintViewer* viewer, int state)
{
    state_ = state;
    viewer_ = viewer;
    viewerObject_ = viewer;
    if (viewer)
        viewer->setManipulationKind(state);
    switch (state) {
    case PaintViewer::CameraManipulation: {
        const qglviewer::ManipulatedCameraFrame* frame = viewer ? viewer->camera()->frame() : nullptr;
        const QGLViewer::MouseAction action = frame ? frame->currentMouseAction() : QGLViewer::NO_MOUSE_ACTION;
        if (action == QGLViewer::ROTATE)
            cursor_ = namedCursor(viewer->isTextureView() ? QStringLiteral("rotate2d") : QStringLiteral("rotate"));
        else if (action == QGLViewer::ZOOM)
            cursor_ = namedCursor(QStringLiteral("zoom"));
        else if (action == QGLViewer::TRANSLATE)
            cursor_ = namedCursor(QStringLiteral("translate"));
        break;
    }
    // Without a callback or a viewer the mode is 3, which matches no branch and so keeps the
    // cursor.
    case PaintViewer::StencilManipulation: {
        // StencilPreview::Mode; its header needs GLEW before the viewer's GL headers.
        const int mode = stencilMode_ && viewer ? stencilMode_(viewer) : 3;
        if (mode == 0)
            cursor_ = namedCursor(QStringLiteral("zoom2d"));
        else if (mode == 1)
            cursor_ = namedCursor(QStringLiteral("rotate2d"));
        else if (mode == 2)
            cursor_ = namedCursor(QStringLiteral("pan"));
        break;
    }
    case PaintViewer::Painting:
        // A null tool type pointer counts as a tool other than the decal one and hides the cursor.
        cursor_ = QCursor(toolType_ && *toolType_ == kDecalToolType ? Qt::ArrowCursor : Qt::BlankCursor);
        break;
    case PaintViewer::ToolAdjustment:
        cursor_ = QCursor(Qt::BlankCursor);
        break;
    case PaintViewer::EnvironmentRotation:
        cursor_ = namedCursor(QStringLiteral("cubemap"));
        break;
    case PaintViewer::AutoFocus:
        cursor_ = QCursor(Qt::CrossCursor);
        break;
    case PaintViewer::NoManipulation:
        // Empty means that there is no override at all, unlike the blank cursor above, which hides
        // the pointer.
        cursor_.reset();
        break;
    default:
        break;
    }
    emit manipulationChanged();
}

void ManipulationState::reset()
{
    state_ = PaintViewer::NoManipulation;
    // Fetched before the members are cleared, since it decides whether there is anything to
    // announce. The signal comes last, so listeners already find no cursor and no viewer.
    PaintViewer* was = viewer();
    if (was)
        was->setManipulationKind(PaintViewer::NoManipulation);
    viewer_ = nullptr;
    viewerObject_ = nullptr;
    const bool hadViewer = was != nullptr;
    cursor_.reset();
    if (hadViewer)
        emit manipulationChanged();
}

// While a gizmo is manipulated the stored cursor is ignored: the gizmo system's own cursor wins,
// with the arrow when it has none or is absent.
std::optional<QCursor> ManipulationState::overrideCursor() const
{
    if (state_ == PaintViewer::GizmoManipulation) {
        if (gizmos_)
            if (std::optional<QCursor> gizmo = gizmos_->cursor())
                return gizmo;
        return QCursor(Qt::ArrowCursor);
    }
    return cursor_;
}

} // namespace Qvx
