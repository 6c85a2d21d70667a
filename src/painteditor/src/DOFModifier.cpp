/*
 * Turns a click on the mesh into the focus distance of a camera object. One static test decides
 * from the UI mode, the mouse binding, the kind of view and the post-effect switch whether a press
 * is a focus pick. The pick itself measures the hit's depth, writes it and then signals the
 * change. It does not repeat the test, so callers must ask first.
 */
#include "painteditor/src/DOFModifier.h"

#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7settings/src/ShortcutSettings.h"
#include "log/src/LogManager.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "renderer/src/MeshHit.h"

#include <QGLViewer/camera.h>
#include <QMouseEvent>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("DOFModifier");
    return name;
}

} // namespace

DOFModifier::DOFModifier() = default;

DOFModifier::~DOFModifier() = default;

K7MainWindow::UIMode DOFModifier::currentUiMode()
{
    const K7GuiApplication_* application = K7GuiApplication_::instance();
    // The edition mode as fallback makes isFocusPickEvent answer false by default when there is no
    // main window.
    return application && application->mainWindow() ? application->uiMode() : K7MainWindow::EDITION_MODE;
}

bool DOFModifier::isFocusPickEvent(const QMouseEvent& event, int heldKey, bool is2DView, K7MainWindow::UIMode mode)
{
    if (mode != K7MainWindow::VISUALISATION_MODE)
        return false;
    const ShortcutSettings_* shortcuts = ShortcutSettings_::instance();
    if (!shortcuts || !shortcuts->mouseBindingMatches(QStringLiteral("DOF_MOUSE_CLICK"), &event, heldKey))
        return false;
    // Picking a focus means something only while depth of field takes effect.
    const PostEffectsManager_* manager = PostEffectsManager_::instance();
    return !is2DView && manager && manager->isYebisDOFEnabled();
}

void DOFModifier::pickFocusDistance(const MeshHit& hit, const qglviewer::Camera& viewerCamera, Object cameraObject)
{
    if (!cameraObject.isValid() || !hit.valid)
        return;
    // The result is the depth along the viewing axis, not the straight distance: a hit at (3, 0,
    // -4) in camera coordinates gives 4, not 5.
    const qglviewer::Vec world(double(hit.position.x()), double(hit.position.y()), double(hit.position.z()));
    // The camera looks along its negative z.
    const float distance = float(-viewerCamera.cameraCoordinatesOf(world).z);
    // A DataException ends here and does not reach the caller.
    try {
        cameraObject.setPrimitive("focusDistance", Primitive(distance));
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
        return;
    }
    emit dofChanged();
}

} // namespace Qvx
