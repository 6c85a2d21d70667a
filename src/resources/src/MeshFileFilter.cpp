#include "resources/src/MeshFileFilter.h"

#include <QCoreApplication>

namespace Qvx {

QString meshFileDialogFilter()
{
    // Translated under the mesh import's name, where the text was first offered.
    return QCoreApplication::translate("Qvx::MeshImport", "Mesh Files (*.fbx *.abc *.obj *.dae *.ply *.gltf)");
}

} // namespace Qvx
