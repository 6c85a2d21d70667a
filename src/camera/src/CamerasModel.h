#pragma once

// The cameras of the open project as one flat list for camera selectors: row 0 the project's own camera, then the
// scene cameras in document order. One model for the application, owned by the camera plug-in; read-only. It
// resets only when the labels, the objects or the root's validity change; an edit inside one camera refreshes
// its row. GUI thread only.

#include "data/src/Object.h"

#include <QAbstractListModel>
#include <QMap>

namespace Qvx {

class CamerasModel : public QAbstractListModel
{
public:
    enum Roles : int
    {
        IsSceneCameraRole = Qt::UserRole, // int: 1 for a scene camera, 0 for the own camera
        CameraRole = Qt::UserRole + 1, // the row's Object
    };

    explicit CamerasModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The row showing `camera`, or -1.
    int rowOfCamera(const Object& camera) const;
    // Takes a new root (null: no project); resets when the list changed.
    void resetFromRoot(const Object& root);

private:
    Object root_;
    QMap<QString, Object> snapshot_;
};

} // namespace Qvx
