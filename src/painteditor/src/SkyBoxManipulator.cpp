/*
 * Copies five environment values from the material display's settings onto the sky box, and turns
 * a mouse drag into rotation values written back to those settings. onMouseMove does not touch the
 * sky box: it writes the setting, and onSettingsChanged carries the value on to the sky box. A
 * drag needs onMousePress first, since each move is measured from lastPosition_. The settings are
 * held weakly, so once they are gone both paths return without effect.
 */
#include "painteditor/src/SkyBoxManipulator.h"

#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "k7settings/src/ShortcutSettings.h"
#include "log/src/LogManager.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "renderer/src/SkyBox.h"

#include <QMouseEvent>
#include <cmath>
#include <cstring>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("SkyBoxManipulator");
    return name;
}

} // namespace

SkyBoxManipulator::SkyBoxManipulator(std::weak_ptr<ISceneViewerSettings> settings, QObject* notifier, SkyBox& skyBox)
    : settings_(std::move(settings))
    , skyBox_(skyBox)
{
    if (notifier)
        connect(notifier, SIGNAL(settingsChanged()), this, SLOT(onSettingsChanged()));
    // First copy, made before anything can be connected to this object's signal; without it the
    // sky box would keep its own values until the settings next change.
    onSettingsChanged();
}

SkyBoxManipulator::~SkyBoxManipulator() = default;

void SkyBoxManipulator::onSettingsChanged()
{
    const std::shared_ptr<ISceneViewerSettings> settings = settings_.lock();
    const Object data = settings ? settings->settingsData(kMaterialDisplayMode) : Object();
    if (!data.isValid())
        return;
    // All five values are read before the first setter runs, so a DataException from a read leaves
    // the sky box as it was rather than half updated.
    try {
        const float opacity = getFloatPrimitive(data, "cubemapOpacity");
        const float exposure = getFloatPrimitive(data, "exposure");
        const float blur = getFloatPrimitive(data, "cubemapBlur");
        const std::string bytes = data.getByteArray("cubemapUrl");
        const QString url = QString::fromLatin1(bytes.c_str(), int(std::strlen(bytes.c_str())));
        const float rotation = getFloatPrimitive(data, "cubemapRotation");
        // An unordered comparison (a NaN) counts as a change.
        const bool lightingChanged = !(rotation == skyBox_.rotation()) || url != skyBox_.url();
        skyBox_.setOpacity(opacity);
        skyBox_.setExposure(exposure);
        skyBox_.setBlur(blur);
        skyBox_.setUrl(url);
        skyBox_.setRotation(rotation);
        if (lightingChanged)
            emit skyboxLightingDataChanged();
    } catch (const DataException& error) {
        logDebugError(channel()) << __FILE__ << __LINE__ << error.what();
    }
}

bool SkyBoxManipulator::onMousePress(const QMouseEvent* event, int heldKey, int displayMode)
{
    if (displayMode != kMaterialDisplayMode || !event)
        return false;
    lastPosition_ = event->localPos();
    return mouseBindingMatches(QStringLiteral("CUBEMAP_ROTATE"), event, heldKey);
}

void SkyBoxManipulator::onMouseMove(const QPointF& position)
{
    const std::shared_ptr<ISceneViewerSettings> settings = settings_.lock();
    Object data = settings ? settings->settingsData(kMaterialDisplayMode) : Object();
    if (!data.isValid())
        return;
    try {
        const double start = getFloatPrimitive(data, "cubemapRotation");
        float rotation = float(start + (position.x() - lastPosition_.x()) * 0.005);
        // From 0.95, a move of 20 pixels to the right gives 1.05, wrapped to 0.05; from 0.02, 10
        // pixels to the left give -0.03, wrapped to 0.97.
        rotation -= std::floor(rotation);
        // Kept in [0, 1): a tiny negative turn rounds up to 1.
        if (rotation >= 1.f)
            rotation = 0.f;
        data.setPrimitive("cubemapRotation", Primitive(rotation));
    } catch (const DataException& error) {
        logDebugError(channel()) << __FILE__ << __LINE__ << error.what();
    }
    lastPosition_ = position;
}

} // namespace Qvx
