#pragma once

#include <QList>
#include <QUrl>
#include <optional>

namespace Qvx {

// The settings of a project to be created. Every field is either unset or holds a value; assigning one
// settings value to another copies every field together with its set or unset state.
struct ProjectSettings
{
    std::optional<QUrl> meshUrl;
    // Where the new project is to be saved.
    std::optional<QUrl> projectUrl;
    // Baked maps of the mesh.
    std::optional<QList<QUrl>> meshMaps;
    // 0 OpenGL, 1 DirectX.
    std::optional<int> normalMapFormat;
    // 0 per vertex, 1 per fragment.
    std::optional<int> tangentSpaceMode;
    std::optional<QUrl> exportUrl;
    // Base-2 logarithm of the texture size.
    std::optional<int> defaultTextureResolution;
    std::optional<bool> autoUpdate;
    std::optional<bool> splitMaterialsPerUDIM;
    std::optional<bool> splitMeshesPerUDIM;
    std::optional<bool> importCameras;

    bool isEmpty() const
    {
        return !meshUrl && !projectUrl && !meshMaps && !normalMapFormat && !tangentSpaceMode && !exportUrl
            && !defaultTextureResolution && !autoUpdate && !splitMaterialsPerUDIM && !splitMeshesPerUDIM
            && !importCameras;
    }
};

} // namespace Qvx
