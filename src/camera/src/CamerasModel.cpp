/*
 * Maps camera settings onto list rows: row 0 is the default camera and row n is scene camera n -
 * 1. Rows are read from root_ on demand, while snapshot_ serves just to decide whether a reset is
 * due. Two plug-in signals keep it current: a list change leads to resetFromRoot(), a property
 * change to dataChanged for the row that rowOfCamera() finds.
 */
#include "camera/src/CamerasModel.h"

#include "camera/src/CameraPlugin_.h"
#include "camera/src/CameraPresenter.h"
#include "camera/src/CameraTransformationData.h"
#include "data/src/DataException.h"
#include "log/src/LogManager.h"

#include <QCoreApplication>
#include <QFont>
#include <utility>

namespace Qvx {

namespace {

// The model has no meta-object of its own: its texts belong to the list model's context.
QString modelTr(const char* text)
{
    return QCoreApplication::translate("QAbstractListModel", text);
}

const LogChannel& cameraModelChannel()
{
    static const LogChannel channel = QStringLiteral("Camera Model");
    return channel;
}

} // namespace

CamerasModel::CamerasModel(QObject* parent)
    : QAbstractListModel(parent)
{
    CameraPlugin_* plugin = CameraPlugin_::instance();
    resetFromRoot(plugin ? plugin->rootObject() : Object());
    if (!plugin)
        return;
    connect(plugin, &CameraPlugin_::camerasListChanged, this, [this, plugin] { resetFromRoot(plugin->rootObject()); });
    connect(plugin, &CameraPlugin_::cameraPropertiesChanged, this, [this](const Object& camera) {
        // The empty role list tells views that any role may have changed; one edit can alter the
        // text and the font together.
        const QModelIndex row = index(rowOfCamera(camera), 0);
        emit dataChanged(row, row, {});
    });
}

int CamerasModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a view is asking for children, which a flat list has none of. Without a
    // root there is not even the default row; with two scene cameras the count is 3.
    if (parent.isValid() || !root_.isValid())
        return 0;
    return int(root_.arraySize("sceneCameras")) + 1;
}

QVariant CamerasModel::data(const QModelIndex& index, int role) const
{
    const Object root = root_;
    if (!index.isValid() || !root.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const int row = index.row();
    const Object camera = row == 0 ? root.getObject("defaultCamera") : root.getObjectAt("sceneCameras", row - 1);
    const CameraPresenter presenter(camera);
    const QString name = row == 0 ? modelTr("Default camera") : presenter.label();
    // The default camera is left out of the modified marking, so its name gets neither asterisk
    // nor italics.
    const bool modified = row != 0 && presenter.isModified();
    switch (role) {
    case Qt::DisplayRole:
        return modified ? name + QLatin1Char('*') : name;
    case Qt::ToolTipRole:
        return row == 0 ? modelTr("Select and edit the %1").arg(name)
                        : modelTr("Select and edit the \"%1\" camera").arg(name);
    case Qt::FontRole: {
        QFont font;
        font.setItalic(modified);
        return font;
    }
    case IsSceneCameraRole:
        return row == 0 ? 0 : 1;
    case CameraRole:
        return QVariant::fromValue(camera);
    default:
        return QVariant();
    }
}

int CamerasModel::rowOfCamera(const Object& camera) const
{
    if (camera.isNull())
        return -1;
    CameraPlugin_* plugin = CameraPlugin_::instance();
    // The default camera lives outside "sceneCameras", so it is tested first. Array index 0 then
    // becomes row 1, and a camera that is not found, or a lookup that throws, gives -1.
    if (plugin && camera == plugin->defaultCamera())
        return 0;
    try {
        const int i = root_.isValid() ? root_.indexOfObject("sceneCameras", camera) : -1;
        return i >= 0 ? i + 1 : -1;
    } catch (const DataException& error) {
        logError(cameraModelChannel(), QStringLiteral("%1:%2 %3").arg(__FILE__).arg(__LINE__).arg(error.what()));
        return -1;
    }
}

void CamerasModel::resetFromRoot(const Object& root)
{
    // Compared separately because the snapshot can't show it: going from no root to one without
    // scene cameras leaves the snapshot empty both times, yet the row count goes from 0 to 1.
    const bool validityChanged = root.isValid() != root_.isValid();
    // Taken over even when no reset follows, so later reads go to the new root.
    root_ = root;
    QMap<QString, Object> snapshot;
    if (root.isValid()) {
        const int count = int(root.arraySize("sceneCameras"));
        for (int i = 0; i < count; ++i) {
            const Object camera = root.getObjectAt("sceneCameras", i);
            snapshot.insert(QString::fromStdString(camera.as<CameraTransformationData>()->label), camera);
        }
    }
    if (!validityChanged && snapshot == snapshot_)
        return;
    beginResetModel();
    snapshot_ = std::move(snapshot);
    endResetModel();
}

} // namespace Qvx
