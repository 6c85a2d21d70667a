#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/FromFileResource.h"
#include "resources/src/Owner.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVector3D>
#include <QVector>
#include <cstdint>
#include <memory>

struct aiScene;
struct aiMesh;
struct aiMaterial;

namespace Qvx {

// One material of an imported scene: its name, its uid and the meshes that use it.
struct MaterialInfo
{
    const aiMaterial* material = nullptr;
    QByteArray name;
    uint64_t uid = 0;
    QList<const aiMesh*> meshes;
};

// A 3D scene: the mesh a project is painted on, a bake source, a preview mesh, or the scene cached in a
// project as "paint/scene.assbin". Loading imports the file through the archives with a fixed set of steps
// chosen by the load mode, then prepares it: unique names, no unused materials, a stable uid ("$mat.uid") on
// every material, the bounding box. Saving writes Assimp's "assbin".
//
// Threads: as every resource; `scene`, the polygon starts and the listings are read under the content lock.
// setLoadOptions is called before the load it is meant for, never while one runs.
class ResourceScene : public AbstractResource, public FromFileResource<ResourceScene>
{
    Q_OBJECT

public:
    enum LoadMode : int32_t
    {
        IMPORT_NORMALIZED = 0,
        LOAD_AS_STORED = 1,
        IMPORT_IN_PREVIOUS_SPACE = 2,
        REPLACE_KEEPING_STROKES = 3,
    };
    enum LoadFlag : int32_t
    {
        NO_TANGENT_SPACE = 0x1,
    };
    using LoadFlags = int32_t;

    ResourceScene(const QString& name, const QUrl& fileUrl, ResourceContext* context);
    ~ResourceScene() override;

    void setLoadOptions(LoadMode mode, LoadFlags flags, const QHash<QByteArray, uint64_t>& uidByName);
    LoadMode loadMode() const;
    QHash<QByteArray, uint64_t> materialUidMap() const;
    const aiScene* scene() const;
    QVector3D boundingBoxCenter() const;
    QVector3D boundingBoxSize() const;
    // Half the largest side of the bounding box, computed at load; 1 before. The symmetry guides' scale.
    float halfLargestExtent() const;
    float boundingRadius() const;
    bool materialUidsAdded() const;
    float preNormalizationRadius();

    // Per mesh, per face: 1 where a source polygon starts (aligned with each mesh's faces).
    const QVector<QVector<uint8_t>>& polygonStarts() const;

    bool validateMeshes(QString* error = nullptr) const;
    QMap<uint64_t, QString> materialNames() const;
    QSet<uint64_t> materialUids() const;

    // The post-processing word and properties a load asks of the importer (for tests and diagnostics).
    unsigned postProcessFlags() const;

    // --- the resource operations ---
    void doLoad() override;
    void doUnload() override;
    uint64_t computeMemorySize() const override;
    QReadWriteLock* readWriteLock() const override;
    void save(const ResourceUrl& target, const QString& typeName) override;
    void relocate(const ResourceUrl& location) override;
    ResourceMetaData* metaDataStore() override;
    ResourceUrl fileUrl(const ResourceUrl& hint) const override;
    void upgradeMetaData(ResourceMetaData::VersionedMap& output, QSet<QString>& unversioned,
        const ResourceMetaData::VersionedMap& input, const QSet<QString>& registeredUnversioned, bool sameVersion,
        bool hadVersion) const override;
    Usages allowedUsages() const override;

private:
    void failLoad(const QString& message);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The scene's meta-data keys (versioned, no layout version).
namespace SceneKeys {
const ResourceMetaData::Key& importCameras();
const ResourceMetaData::Key& splitMeshesPerUdim();
const ResourceMetaData::Key& splitMaterialsPerUdim();
const ResourceMetaData::Key& preNormalizationCenter();
const ResourceMetaData::Key& preNormalizationRadius();
const ResourceMetaData::Key& oldSceneCenter();
const ResourceMetaData::Key& oldSceneRadius();
} // namespace SceneKeys

// Materials sorted by uid.
QList<MaterialInfo> materialInfos(const aiScene* scene);

// A new scene resource without context, owned when valid.
Owner<ResourceScene> ownScene(const QString& name, const QUrl& url);
// The scene owned when valid; otherwise it is deleted and the owner is empty.
Owner<ResourceScene> ownScene(ResourceScene* scene);

} // namespace Qvx
