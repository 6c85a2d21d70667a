#pragma once

#include <QObject>
#include <QPointer>

namespace Qvx {

// The scene the engine paints on, handed unchanged to the engine.
struct SceneResources
{
    QPointer<QObject> meshScene;
    QPointer<QObject> collisionMesh;
    QPointer<QObject> particleScene;
};

} // namespace Qvx
