#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector3D>
#include <assimp/scene.h>
#include <cstdint>

// The steps a scene goes through after import, before anybody sees it: unique names, no unused materials,
// stable material uids, fixes for old caches, the bounding box. They work in place on Assimp's records.
namespace Qvx::ScenePreparation {

// The program's own material key: 8 bytes of uid as an aiPTI_Buffer property.
constexpr const char* kMaterialUidKey = "$mat.uid";

// The name made safe for file names (runs of *?"<>|:\/# become one "_"), then Wood, Wood1, Wood2...
QString uniqueName(const QString& name, QSet<QString>& used);
void uniquifyMaterialNames(aiScene* scene);
void uniquifyCameraNames(aiScene* scene);
void removeUnusedMaterials(aiScene* scene);
// Keeps present uids, else reuses the map's uid for the name, else makes one; true when any was written.
bool assignMaterialUids(aiScene* scene, QHash<QByteArray, uint64_t>& uidByName);
uint64_t newMaterialUid();
// The uid when present (found, 8 bytes or more, a buffer, not 0), else 0.
uint64_t materialUid(const aiMaterial* material);
QByteArray materialName(const aiMaterial* material, bool* found = nullptr);

struct BoundingBox
{
    QVector3D center;
    QVector3D size;
    float radius = 1.0f;
};
// radius = half the longest side.
BoundingBox computeBoundingBox(const aiScene* scene);

// Root-node meta data of our scenes.
constexpr const char* kAssbinMajor = "ASSBIN_VERSION_MAJOR";
constexpr const char* kAssbinMinor = "ASSBIN_VERSION_MINOR";
constexpr const char* kNormalizationCenter = "QVX_PRE_NORMALIZATION_CENTER";
constexpr const char* kNormalizationRadius = "QVX_PRE_NORMALIZATION_RADIUS";
// Marks scenes we export, so that reading them back reports assbin 1.2 (stock Assimp reports none).
constexpr const char* kQvxAssbinMarker = "QVX_ASSBIN";

void warnOldTangentSpaces(const aiScene* scene);
void fixLegacyBitangents(aiScene* scene);

// Centres the scene on its bounding-box centre and scales it by 1 / (half its longest side), as Assimp's
// PP_PTV_NORMALIZE does, and records both in the root meta data.
void normalize(aiScene* scene);
// Moves every vertex p to (p - center) / radius.
void transform(aiScene* scene, const QVector3D& center, float radius);

// Sets or replaces one root meta-data entry.
void setRootMetaData(aiScene* scene, const char* key, int32_t value);
void setRootMetaData(aiScene* scene, const char* key, float value);
void setRootMetaData(aiScene* scene, const char* key, const aiVector3D& value);
bool rootMetaData(const aiScene* scene, const char* key, int32_t& value);
bool rootMetaData(const aiScene* scene, const char* key, float& value);
bool rootMetaData(const aiScene* scene, const char* key, aiVector3D& value);

} // namespace Qvx::ScenePreparation
