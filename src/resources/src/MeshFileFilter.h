#pragma once

#include <QString>

namespace Qvx {

// "Mesh Files (*.fbx *.abc *.obj *.dae *.ply *.gltf)" for file dialogs: the formats mesh import reads. Any thread.
QString meshFileDialogFilter();

} // namespace Qvx
