/*
 * Brings an imported Assimp scene into a uniform state by editing its materials, cameras, meshes
 * and root meta data in place. The steps are separate functions, and their order matters: uids are
 * looked up by material name, so names should be unique before assignMaterialUids runs, or two
 * materials of one name can end up with the same uid. normalize chains computeBoundingBox and
 * transform, then records what it applied. The root node's meta data also holds the cache version
 * that the two legacy steps read.
 */
#include "resources/src/importer/ScenePreparation.h"

#include "log/src/LogManager.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QUuid>
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <vector>

namespace Qvx::ScenePreparation {

namespace {
const QString kChannel = QStringLiteral("Scene 3D");

aiString toAiString(const QString& text)
{
    // aiString has room for 1023 bytes and a terminator, so longer text is cut before Set.
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > 1023)
        bytes.truncate(1023);
    aiString result;
    result.Set(bytes.constData());
    return result;
}

template <typename T> void setMeta(aiScene* scene, const char* key, const T& value)
{
    // Meta data lives on the root node; without one the value is silently dropped.
    if (!scene->mRootNode)
        return;
    aiMetadata*& meta = scene->mRootNode->mMetaData;
    if (!meta)
        meta = new aiMetadata();
    // Set succeeds only for a key that is already there, so a new key falls through to Add and no
    // key is doubled.
    if (!meta->Set(key, value))
        meta->Add(key, value);
}

template <typename T> bool getMeta(const aiScene* scene, const char* key, T& value)
{
    if (!scene->mRootNode || !scene->mRootNode->mMetaData)
        return false;
    return scene->mRootNode->mMetaData->Get(std::string(key), value);
}

// Reads an integer entry whatever integer type stores it.
bool metaInt(const aiScene* scene, const char* key, int64_t& value)
{
    if (!scene->mRootNode || !scene->mRootNode->mMetaData)
        return false;
    const aiMetadata* meta = scene->mRootNode->mMetaData;
    for (unsigned i = 0; i < meta->mNumProperties; ++i) {
        if (std::strcmp(meta->mKeys[i].C_Str(), key) != 0)
            continue;
        const aiMetadataEntry& entry = meta->mValues[i];
        switch (entry.mType) {
        case AI_INT32:
            value = *static_cast<const int32_t*>(entry.mData);
            return true;
        case AI_UINT64:
            value = int64_t(*static_cast<const uint64_t*>(entry.mData));
            return true;
        default:
            return false;
        }
    }
    return false;
}
} // namespace

QString uniqueName(const QString& name, QSet<QString>& used)
{
    // Cleaning comes before the comparison because different names can become equal: "a/b" and
    // "a:b" both turn into "a_b", so the second is returned as "a_b1".
    QString base = name;
    sanitizeFileName(base, 2, QStringLiteral("_"));
    QString candidate = base;
    // The number is always put on the base, not on the last candidate: with Wood and Wood1 taken,
    // the third is Wood2, not Wood11.
    for (int n = 1; used.contains(candidate); ++n)
        candidate = base + QString::number(n);
    used.insert(candidate);
    return candidate;
}

QByteArray materialName(const aiMaterial* material, bool* found)
{
    aiString name;
    const bool has = material->Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS;
    if (found)
        *found = has;
    return has ? QByteArray(name.C_Str(), int(name.length)) : QByteArray();
}

void uniquifyMaterialNames(aiScene* scene)
{
    QSet<QString> used;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiMaterial* material = scene->mMaterials[i];
        bool found = false;
        const QByteArray name = materialName(material, &found);
        // Materials without a name are numbered too: DefaultMaterial, DefaultMaterial1 and so on.
        const QString unique = uniqueName(found ? QString::fromUtf8(name) : QStringLiteral("DefaultMaterial"), used);
        material->RemoveProperty(AI_MATKEY_NAME);
        const aiString stored = toAiString(unique);
        material->AddProperty(&stored, AI_MATKEY_NAME);
    }
}

void uniquifyCameraNames(aiScene* scene)
{
    QSet<QString> used;
    for (unsigned i = 0; i < scene->mNumCameras; ++i) {
        aiCamera* camera = scene->mCameras[i];
        const QString name = camera->mName.length ? QString::fromUtf8(camera->mName.C_Str()) : QString();
        camera->mName = toAiString(uniqueName(name.isEmpty() ? QStringLiteral("UnnamedCamera") : name, used));
    }
}

void removeUnusedMaterials(aiScene* scene)
{
    std::vector<unsigned> used;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        used.push_back(scene->mMeshes[m]->mMaterialIndex);
    // Sorted and without duplicates, a material's position in this list is its new index. With
    // five materials and meshes using 3, 1 and 3, the list is 1, 3; old 1 becomes 0, old 3 becomes
    // 1, and materials 0, 2 and 4 are deleted. A scene without meshes loses all its materials.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::map<unsigned, unsigned> newIndex;
    for (unsigned k = 0; k < used.size(); ++k)
        newIndex[used[k]] = k;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        if (!newIndex.count(i)) {
            delete scene->mMaterials[i];
            scene->mMaterials[i] = nullptr;
        }
    }
    // Going upwards is safe to do in place: used[k] is never below k, so no pointer is overwritten
    // before it has been moved.
    for (unsigned k = 0; k < used.size(); ++k)
        scene->mMaterials[k] = scene->mMaterials[used[k]];
    // The slots behind the new end still hold moved pointers; clearing them leaves each material
    // listed once.
    for (unsigned i = unsigned(used.size()); i < scene->mNumMaterials; ++i)
        scene->mMaterials[i] = nullptr;
    scene->mNumMaterials = unsigned(used.size());
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        scene->mMeshes[m]->mMaterialIndex = newIndex[scene->mMeshes[m]->mMaterialIndex];
}

uint64_t materialUid(const aiMaterial* material)
{
    const aiMaterialProperty* property = nullptr;
    if (aiGetMaterialProperty(material, kMaterialUidKey, 0, 0, &property) != aiReturn_SUCCESS || !property)
        return 0;
    if (property->mDataLength < 8 || property->mType != aiPTI_Buffer)
        return 0;
    uint64_t uid = 0;
    // mData is a plain byte buffer with no promised alignment for a uint64_t, hence the copy.
    std::memcpy(&uid, property->mData, 8);
    return uid;
}

uint64_t newMaterialUid()
{
    const QUuid uuid = QUuid::createUuid();
    uint64_t tail = 0;
    for (int i = 7; i >= 0; --i)
        tail = (tail << 8) | uuid.data4[i]; // the 8 bytes as one little-endian number
    // The three fields fill separate bits (32 to 63, 16 to 31, 0 to 15), so the sums never carry:
    // 1, 2 and 3 give 0x0000000100020003.
    const uint64_t head = (uint64_t(uuid.data1) << 32) + (uint64_t(uuid.data2) << 16) + uint64_t(uuid.data3);
    return head ^ tail;
}

bool assignMaterialUids(aiScene* scene, QHash<QByteArray, uint64_t>& uidByName)
{
    bool added = false;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        aiMaterial* material = scene->mMaterials[i];
        const QByteArray name = materialName(material);
        uint64_t uid = materialUid(material);
        if (uid == 0) {
            // With Wood mapped to 7, a material Wood without a uid gets 7, and the same material
            // keeps its uid across imports as long as the caller passes the map on.
            uid = uidByName.contains(name) ? uidByName.value(name) : newMaterialUid();
            material->RemoveProperty(kMaterialUidKey, 0, 0);
            material->AddBinaryProperty(&uid, 8, kMaterialUidKey, 0, 0, aiPTI_Buffer);
            added = true;
        }
        // The first uid known for a name stays in the map, even if a later material of that name
        // carries another. Uids found in the scene are entered as well, but do not count as added.
        if (!uidByName.contains(name))
            uidByName.insert(name, uid);
    }
    return added;
}

BoundingBox computeBoundingBox(const aiScene* scene)
{
    // The limits start inside out so that the first vertex sets both. Corners (0,0,0) and (4,2,1)
    // give size (4,2,1), center (2,1,0.5) and radius 2. Vertices are taken as the meshes store
    // them, without node transformations.
    aiVector3D lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D& p = mesh->mVertices[v];
            lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
            hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
        }
    }
    BoundingBox box;
    const aiVector3D size = hi - lo;
    const aiVector3D center = lo + size / 2.0f;
    box.center = QVector3D(center.x, center.y, center.z);
    box.size = QVector3D(size.x, size.y, size.z);
    box.radius = std::max({ size.x, size.y, size.z }) / 2.0f;
    return box;
}

void warnOldTangentSpaces(const aiScene* scene)
{
    int64_t major = 0, minor = 0;
    // Versions 1.0 and 1.1 are warned about; a scene lacking either entry stays silent.
    if (metaInt(scene, kAssbinMajor, major) && metaInt(scene, kAssbinMinor, minor) && major == 1 && minor < 2) {
        logWarning(kChannel,
            QCoreApplication::translate("Qvx::ResourceScene",
                "Old project detected. Your mesh tangent spaces may be obsolete. To generate improved data, please "
                "reload your mesh."));
    }
}

void fixLegacyBitangents(aiScene* scene)
{
    int64_t major = 0, minor = 0;
    if (!metaInt(scene, kAssbinMajor, major) || !metaInt(scene, kAssbinMinor, minor) || major != 1 || minor != 0)
        return;
    logDebugInfo(kChannel).noquote() << QStringLiteral("ASSBIN 1.0 detected, invert bitangents");
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        aiMesh* mesh = scene->mMeshes[m];
        if (!mesh->mBitangents)
            continue;
        // The version entries are left as they are, so a second call would flip the bitangents
        // back. Call it once per loaded scene.
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            mesh->mBitangents[v] = -mesh->mBitangents[v];
    }
}

void transform(aiScene* scene, const QVector3D& center, float radius)
{
    const aiVector3D c(center.x(), center.y(), center.z());
    // A radius of 0 or less only moves the scene and leaves its size. With center x 2 and radius
    // 2, x = 4 becomes 1 and x = 0 becomes -1.
    const float scale = radius > 0.0f ? 1.0f / radius : 1.0f;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        aiMesh* mesh = scene->mMeshes[m];
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            mesh->mVertices[v] = (mesh->mVertices[v] - c) * scale;
    }
}

void normalize(aiScene* scene)
{
    const BoundingBox box = computeBoundingBox(scene);
    // A scene whose vertices all coincide has radius 0; using 1 here keeps the recorded radius
    // equal to the one applied, so p * radius + center restores the old position.
    const float radius = box.radius > 0.0f ? box.radius : 1.0f;
    transform(scene, box.center, radius);
    setMeta(scene, kNormalizationCenter, aiVector3D(box.center.x(), box.center.y(), box.center.z()));
    setMeta(scene, kNormalizationRadius, radius);
}

void setRootMetaData(aiScene* scene, const char* key, int32_t value)
{
    setMeta(scene, key, value);
}
void setRootMetaData(aiScene* scene, const char* key, float value)
{
    setMeta(scene, key, value);
}
void setRootMetaData(aiScene* scene, const char* key, const aiVector3D& value)
{
    setMeta(scene, key, value);
}
bool rootMetaData(const aiScene* scene, const char* key, int32_t& value)
{
    // Read through metaInt so that an entry stored as 64-bit is found too; it is then narrowed to
    // 32 bits. When nothing is found, value keeps what the caller put there.
    int64_t wide = 0;
    if (!metaInt(scene, key, wide))
        return false;
    value = int32_t(wide);
    return true;
}
bool rootMetaData(const aiScene* scene, const char* key, float& value)
{
    return getMeta(scene, key, value);
}
bool rootMetaData(const aiScene* scene, const char* key, aiVector3D& value)
{
    return getMeta(scene, key, value);
}

} // namespace Qvx::ScenePreparation
