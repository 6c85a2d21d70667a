#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace Qvx {

// "fbx", "abc", "obj", "dae", "ply", "gltf", in this order.
QStringList supportedMeshSuffixes();
// By suffix, case-insensitively: MESH.FBX is supported, model.glb is not.
bool isSupportedMeshFile(const QFileInfo& file);
// "*.fbx *.abc *.obj *.dae *.ply and *.gltf", for messages.
QString meshFileFilter();
// "Mesh Files", the file dialogs' label of these formats (translated in the scene resource's context).
QString meshFilesLabel();

} // namespace Qvx
