/*
 * Builds one frame with two drop-down buttons from the tables kTypes and kModes and ties them to
 * the camera document. A chosen projection goes through onTypeSelected into the camera's "type";
 * the document's signals then call refresh, which reads the camera again and sets the button, so
 * the button shows what is stored and not what was clicked. The rotation mode has no such way
 * back: it lives in its button, and mode() reads it from there. The frame may die before this
 * object, hence the tracked pointers and null checks.
 */
#include "painteditor/src/CameraOptions.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "log/src/LogManager.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/ICameraDocument.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("CameraOptions");
    return name;
}

struct Row
{
    // Becomes the action's data; for a projection it is also the number written to the camera's
    // "type".
    unsigned value;
    const char* objectName;
    const char* text;
    const char* icon;
    int key;
};

const Row kTypes[] = {
    { 0, "CameraPerspective", QT_TRANSLATE_NOOP("Qvx::CameraOptions", "Perspective view"), "tool_camera_perspective",
        Qt::Key_F5 },
    { 1, "CameraOrthographic", QT_TRANSLATE_NOOP("Qvx::CameraOptions", "Orthographic view"), "tool_camera_orthographic",
        Qt::Key_F6 },
};
// The mode rows carry no object name and no key; the loop over them reads neither, so the null
// pointer is not dereferenced.
const Row kModes[] = {
    { CameraOptions::FreeRotation, nullptr, QT_TRANSLATE_NOOP("Qvx::CameraOptions", "Free rotation"),
        "tool_camera_free", 0 },
    { CameraOptions::ConstrainedRotation, nullptr, QT_TRANSLATE_NOOP("Qvx::CameraOptions", "Constrained rotation"),
        "tool_camera_constraint", 0 },
};

QIcon icon(const char* name)
{
    return QIcon(QStringLiteral("style:painteditor/icons/%1.svg").arg(QLatin1String(name)));
}

bool isCamera(const Object& object)
{
    return object.isValid() && object.typeName() == "CameraTransformationData";
}

} // namespace

struct CameraOptions::Impl_
{
    // The owner places the frame in its tool bar, which may delete it first.
    QPointer<QFrame> frame;
    QPointer<ToolButtonMenu> modeSelector; // children of the frame
    QPointer<ToolButtonMenu> typeSelector;
    // Tracked, so a document destroyed first reads as null and selectedCamera returns an empty
    // object.
    QPointer<ICameraDocument> cameras;
    bool refreshing = false;

    // A document whose root cannot give its selected camera has none.
    Object selectedCamera() const
    {
        if (!cameras)
            return Object();
        try {
            return cameras->selectedCamera();
        } catch (const DataException& error) {
            logError(channel(), QString::fromUtf8(error.what()));
            return Object();
        }
    }
};

CameraOptions::CameraOptions(unsigned mode, ICameraDocument* cameras)
    : impl_(std::make_unique<Impl_>())
{
    initPaintEditorResources();
    // Registered under the qualified name that the modeChanged signature uses, so a queued
    // connection can carry the argument.
    qRegisterMetaType<CameraOptions::Mode>("Qvx::CameraOptions::Mode");
    Impl_& d = *impl_;
    d.cameras = cameras;
    d.frame = new QFrame();
    d.frame->setToolTip(tr("3D view camera options"));
    auto* layout = new QHBoxLayout(d.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    d.typeSelector = new ToolButtonMenu(d.frame);
    d.typeSelector->setObjectName(QStringLiteral("camera-type-selector"));
    layout->addWidget(d.typeSelector);
    for (const Row& row : kTypes) {
        auto* action = new QAction(icon(row.icon), tr(row.text), d.typeSelector);
        action->setData(row.value);
        action->setObjectName(QLatin1String(row.objectName));
        d.typeSelector->addAction(action);
        // Application-wide: the main window hosts it.
        registerShortcutAction(action, QKeySequence(row.key), tr("Camera projection: %1").arg(action->text()), 1);
    }
    connect(d.typeSelector.data(), &ToolButtonMenu::triggered, this, &CameraOptions::onTypeSelected);
    // Both signals end in the same refresh; their camera argument is ignored because refresh asks
    // the document again.
    if (cameras) {
        connect(cameras, &ICameraDocument::selectedCameraPropertiesChanged, this, [this](const Object&) { refresh(); });
        connect(cameras, &ICameraDocument::selectedCameraChanged, this, [this](const Object&) { refresh(); });
    }

    d.modeSelector = new ToolButtonMenu(d.frame);
    d.modeSelector->setObjectName(QStringLiteral("camera-mode-selector"));
    layout->addWidget(d.modeSelector);
    for (const Row& row : kModes) {
        auto* action = new QAction(icon(row.icon), tr(row.text), d.modeSelector);
        action->setData(row.value);
        d.modeSelector->addAction(action);
    }
    // Not connected yet: the initial mode is no user choice.
    d.modeSelector->selectActionByData(mode);
    // Without a document this first call selects projection 0 and disables both projections.
    refresh();
    connect(d.modeSelector.data(), &ToolButtonMenu::triggered, this, &CameraOptions::onModeSelected);
}

CameraOptions::~CameraOptions()
{
    // The selectors are cut off from this object before deletion, so nothing they emit while dying
    // calls a slot of an object under destruction. If the tool bar has deleted the frame, all
    // three pointers are null and the deletes do nothing.
    Impl_& d = *impl_;
    if (d.typeSelector)
        d.typeSelector->disconnect(this);
    if (d.modeSelector)
        d.modeSelector->disconnect(this);
    delete d.typeSelector.data();
    delete d.modeSelector.data();
    delete d.frame.data();
}

QWidget* CameraOptions::widget() const
{
    return impl_->frame.data();
}

unsigned CameraOptions::mode() const
{
    // Without its buttons the mode is the default one.
    return impl_->modeSelector ? impl_->modeSelector->currentData().toUInt() : unsigned(ConstrainedRotation);
}

void CameraOptions::refresh()
{
    Impl_& d = *impl_;
    // The write-back of the shown type must not lead to another refresh.
    if (d.refreshing || !d.typeSelector)
        return;
    d.refreshing = true;
    const Object camera = d.selectedCamera();
    const bool valid = isCamera(camera);
    // A camera without the property counts as unlocked. CameraParametersView's onCameraLocked sets
    // it on the camera.
    const bool enabled = valid && !camera.property(QStringLiteral("CameraLockedState"), false).toBool();
    // Stays 0, shown as perspective, when there is no camera or its type cannot be read.
    unsigned type = 0;
    if (valid) {
        try {
            type = unsigned(camera.getPrimitive("type").enumValue().value);
        } catch (const DataException& error) {
            logError(channel(), QString::fromUtf8(error.what()));
        }
    }
    d.typeSelector->selectActionByData(type);
    for (QAction* action : d.typeSelector->actions())
        action->setEnabled(enabled);
    d.refreshing = false;
}

void CameraOptions::onModeSelected(QVariant value)
{
    // mode() reads the choice from the button, which must be up to date when it emits triggered.
    Q_UNUSED(value);
    emit modeChanged(Mode(mode()));
}

void CameraOptions::onTypeSelected(QVariant value)
{
    const Object camera = impl_->selectedCamera();
    if (!camera.isValid())
        return;
    bool ok = false;
    const unsigned type = value.toUInt(&ok);
    if (!ok)
        return;
    try {
        // The data layer announces every write: the shown type is not written again. An object without a
        // "type" fails here, before anything is written.
        if (unsigned(camera.getPrimitive("type").enumValue().value) == type)
            return;
        // With a camera at type 0, F6 delivers 1: the values differ, and the macro writes enum
        // value 1. F5 on the same camera delivers 0 and has returned above.
        DataModifier modifier(nullptr);
        modifier.startMacro(QString());
        modifier.setPrimitive(camera, QStringLiteral("type"), Primitive(PaintData::EnumBase(int32_t(type))));
        modifier.endMacro();
    } catch (const DataException& error) {
        logError(channel(), QString::fromUtf8(error.what()));
    }
}

} // namespace Qvx
