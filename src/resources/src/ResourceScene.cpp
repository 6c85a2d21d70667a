/*
 * Loads a 3D scene through Assimp, reworks it in place and writes it back as "assbin". The load
 * options pick the steps, doLoad runs them on the importer's scene, and the bounds, polygon starts
 * and material uids it records are what the accessors and listings then report. The importer owns
 * the scene throughout, so pointers handed out are borrowed and end with the next load or unload.
 * A load that fails frees the scene and logs the reason, which leaves scene() null. No method here
 * takes the content lock itself; callers lock through readWriteLock.
 */
#include "resources/src/ResourceScene.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/importer/PolygonTriangulation.h"
#include "resources/src/importer/QtPostProcessThreading.h"
#include "resources/src/importer/QvxAssimpIOSystem.h"
#include "resources/src/importer/QvxAssimpLogStream.h"
#include "resources/src/importer/ScenePreparation.h"
#include "resources/src/importer/UdimSplit.h"

#include <QReadWriteLock>
#include <algorithm>
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>

namespace Qvx {

namespace {
const QString kChannel = QStringLiteral("Scene 3D");
// The constructor passes this same text for each scene, so the version given there says nothing
// about the file's content.
const QByteArray kNotVersioned("Not Versioned");

// Stock Assimp gives these bits to other steps (EmbedTextures, GlobalScale): never pass them on.
constexpr unsigned kSplitMeshesPerUdim = 0x10000000;
constexpr unsigned kSplitMaterialsPerUdim = 0x8000000;
// Holds aiProcess_Triangulate (0x8) but not the tangent bit (0x1), which postProcessFlags adds on
// its own. doLoad masks the triangulation bit out again before reading, because
// triangulatePolygons does that work.
constexpr unsigned kStockSteps = 0x5815A;

ResourceMetaData::Key sceneKey(const char* name)
{
    return ResourceMetaData::Key(QString::fromLatin1(name), ResourceMetaData::Key::Versioned, -1);
}

// A missing or foreign value becomes the zero vector, so a scene without a stored center is
// treated as centered on the origin.
QVector3D toVector(const QVariant& value)
{
    return value.canConvert<QVector3D>() ? value.value<QVector3D>() : QVector3D();
}
} // namespace

namespace SceneKeys {
// Each key is a function-local static, built on first use and alive until the program ends.
// Callers may therefore keep its address, as upgradeMetaData does, and no key depends on the
// initialisation order of other source files.
#define QVX_SCENE_KEY(function, text)                                                                                  \
    const ResourceMetaData::Key& function()                                                                            \
    {                                                                                                                  \
        static const ResourceMetaData::Key key = sceneKey(text);                                                       \
        return key;                                                                                                    \
    }
QVX_SCENE_KEY(importCameras, "IMPORT_CAMERAS")
QVX_SCENE_KEY(splitMeshesPerUdim, "SPLIT_MESHES_PER_UDIM")
QVX_SCENE_KEY(splitMaterialsPerUdim, "SPLIT_MATERIALS_PER_UDIM")
QVX_SCENE_KEY(preNormalizationCenter, "PRE_NORMALIZATION_SCENE_CENTER")
QVX_SCENE_KEY(preNormalizationRadius, "PRE_NORMALIZATION_SCENE_RADIUS")
QVX_SCENE_KEY(oldSceneCenter, "OLD_SCENE_BB_CENTER")
QVX_SCENE_KEY(oldSceneRadius, "OLD_SCENE_BB_RADIUS")
#undef QVX_SCENE_KEY
} // namespace SceneKeys

// The importer holds the scene; the bounds, the uid flag and the polygon starts describe the last
// scene doLoad worked on and have to be updated together with it.
struct ResourceScene::Impl_
{
    Assimp::Importer importer;
    // Mutable because the const readWriteLock hands out a non-const pointer to it.
    mutable QReadWriteLock contentLock;
    LoadMode loadMode = IMPORT_NORMALIZED;
    LoadFlags loadFlags = 0;
    QHash<QByteArray, uint64_t> materialUidMap;
    float boundingRadius = 1.0f;
    QVector3D boundingBoxCenter;
    QVector3D boundingBoxSize;
    float halfLargestExtent = 1.0f;
    bool materialUidsAdded = false;
    QVector<QVector<uint8_t>> polygonStarts;
    QtPostProcessThreading threading;
};

ResourceScene::ResourceScene(const QString& name, const QUrl& fileUrl, ResourceContext* context)
    : AbstractResource(name, kNotVersioned)
    , FromFileResource<ResourceScene>(fileUrl)
    , impl_(std::make_unique<Impl_>())
{
    // The importer takes ownership of the handler, so it is not deleted here. It has to be in
    // place before ReadFile, which is given an archive URL rather than a plain disk path.
    impl_->importer.SetIOHandler(new QvxAssimpIOSystem());
    ensureImporterLogger();
    setContext(context);
}

ResourceScene::~ResourceScene() = default;

// Only stores the options; a scene that is already loaded stays as it is until doLoad runs again.
void ResourceScene::setLoadOptions(LoadMode mode, LoadFlags flags, const QHash<QByteArray, uint64_t>& uidByName)
{
    impl_->loadMode = mode;
    impl_->loadFlags = flags;
    impl_->materialUidMap = uidByName;
}

ResourceScene::LoadMode ResourceScene::loadMode() const
{
    return impl_->loadMode;
}

QHash<QByteArray, uint64_t> ResourceScene::materialUidMap() const
{
    return impl_->materialUidMap;
}

// Null before the first load, after an unload and after a failed load, so callers have to test it.
const aiScene* ResourceScene::scene() const
{
    return impl_->importer.GetScene();
}

QVector3D ResourceScene::boundingBoxCenter() const
{
    return impl_->boundingBoxCenter;
}

QVector3D ResourceScene::boundingBoxSize() const
{
    return impl_->boundingBoxSize;
}

float ResourceScene::halfLargestExtent() const
{
    return impl_->halfLargestExtent;
}

float ResourceScene::boundingRadius() const
{
    return impl_->boundingRadius;
}

bool ResourceScene::materialUidsAdded() const
{
    return impl_->materialUidsAdded;
}

// The result is always above zero: a stored 0 or negative radius, like a missing one, gives 1,
// which makes it usable as a scale or divisor.
float ResourceScene::preNormalizationRadius()
{
    const float radius = metaData(SceneKeys::preNormalizationRadius(), 1.0f).toFloat();
    return radius > 0.0f ? radius : 1.0f;
}

const QVector<QVector<uint8_t>>& ResourceScene::polygonStarts() const
{
    return impl_->polygonStarts;
}

// A word for doLoad to interpret, not one to hand to Assimp whole. As stored, it is the tangent
// bit or 0, and the split settings are not looked at. Otherwise the two splits exclude each other:
// with both settings on, only the mesh split is set.
unsigned ResourceScene::postProcessFlags() const
{
    unsigned flags = (impl_->loadFlags & NO_TANGENT_SPACE) ? 0u : unsigned(aiProcess_CalcTangentSpace);
    if (impl_->loadMode == LOAD_AS_STORED)
        return flags;
    flags |= kStockSteps;
    if (const_cast<ResourceScene*>(this)->metaData(SceneKeys::splitMeshesPerUdim()).toBool())
        flags |= kSplitMeshesPerUdim;
    else if (const_cast<ResourceScene*>(this)->metaData(SceneKeys::splitMaterialsPerUdim()).toBool())
        flags |= kSplitMaterialsPerUdim;
    return flags;
}

// Freeing the scene also clears the importer's error text, so callers pass a QString already
// converted from it, never the raw pointer.
void ResourceScene::failLoad(const QString& message)
{
    impl_->importer.FreeScene();
    logError(kChannel, tr("Failed to load 3D scene.\n%1").arg(message));
}

void ResourceScene::doLoad()
{
    Assimp::Importer& importer = impl_->importer;
    const unsigned requested = postProcessFlags();
    const bool asStored = impl_->loadMode == LOAD_AS_STORED;
    // These properties steer steps that a stored scene does not go through, since at most the
    // tangent step runs on it.
    if (!asStored) {
        importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
        // The two masks differ only in bit 0x200, Assimp's camera component: cameras are removed
        // with the other components unless the import setting is on.
        importer.SetPropertyInteger(
            AI_CONFIG_PP_RVC_FLAGS, metaData(SceneKeys::importCameras()).toBool() ? 0x1E0 : 0x3E0);
        importer.SetPropertyFloat("PP_TP_DROP_EPSILON", 0.0f);
        importer.SetPropertyInteger(AI_CONFIG_PP_PTV_KEEP_HIERARCHY, 1);
    }
    // Full encoding leaves plain ASCII, so names with other letters pass unchanged through
    // Assimp's char pointer; save builds its path the same way.
    const QByteArray path = resolvedFileUrl().toArchiveUrl().toEncoded(QUrl::FullyEncoded);

    // Triangulation and tangents run after our own polygon split, so that source polygons stay known.
    const unsigned tangents = requested & aiProcess_CalcTangentSpace;
    // As stored, the tangent step is the only one: a mesh stored without tangents (a shipped scene rather than our
    // own cache, which keeps them) would otherwise reach the shaders with no tangent frame.
    const unsigned readSteps = asStored
        ? tangents
        : (requested & ~(kSplitMeshesPerUdim | kSplitMaterialsPerUdim | unsigned(aiProcess_Triangulate) | tangents));
    // With default options and no split, requested is 0x5815B; taking out triangulation (0x8) and
    // tangents (0x1) leaves 0x58152 for the read.
    const aiScene* read = importer.ReadFile(path.constData(), readSteps);
    if (!read) {
        // Copied before FreeScene, which empties the importer's error text.
        const QString error = QString::fromUtf8(importer.GetErrorString());
        importer.FreeScene();
        logError(kChannel, tr("Failed to load 3D scene.\n%1").arg(error));
        return;
    }
    aiScene* scene = const_cast<aiScene*>(read); // the importer keeps owning it; our steps work in place
    if (asStored) {
        impl_->polygonStarts = everyFaceStartsAPolygon(scene);
        // Stock Assimp reports no assbin version: our exports carry a marker, read as 1.2; others as 1.0.
        if (resolvedFileUrl().url().path().endsWith(QLatin1String(".assbin"))) {
            int32_t marker = 0;
            const bool ours = ScenePreparation::rootMetaData(scene, ScenePreparation::kQvxAssbinMarker, marker);
            ScenePreparation::setRootMetaData(scene, ScenePreparation::kAssbinMajor, int32_t(1));
            ScenePreparation::setRootMetaData(scene, ScenePreparation::kAssbinMinor, int32_t(ours ? 2 : 0));
        }
    } else {
        // Before triangulation: each face is still a whole source polygon, never cut between tiles.
        if (requested & kSplitMeshesPerUdim)
            UdimSplit::split(scene, UdimSplit::Meshes);
        else if (requested & kSplitMaterialsPerUdim)
            UdimSplit::split(scene, UdimSplit::Materials);
        // Fills the starts as it cuts: a quad that becomes two triangles gives 1, 0. The tangent
        // step that follows leaves the faces alone, so the flags stay aligned with them.
        triangulatePolygons(scene, impl_->polygonStarts, &impl_->threading);
        if (tangents)
            scene = const_cast<aiScene*>(importer.ApplyPostProcessing(tangents));
        // ApplyPostProcessing returns null when the step fails, so the pointer from ReadFile must
        // not be used after it.
        if (!scene) {
            failLoad(QString::fromUtf8(importer.GetErrorString()));
            return;
        }
        if (impl_->loadMode == IMPORT_NORMALIZED) {
            ScenePreparation::normalize(scene);
        } else {
            // Both remaining modes place the new mesh in the space of an earlier normalised
            // import, using the center and radius recorded then. An absent radius reads as 0 and
            // is replaced by 1.
            const float radius = metaData(SceneKeys::preNormalizationRadius()).toFloat();
            ScenePreparation::transform(
                scene, toVector(metaData(SceneKeys::preNormalizationCenter())), radius > 0.0f ? radius : 1.0f);
        }
    }
    if (!scene->mMeshes || scene->mNumMeshes == 0) {
        failLoad(tr("No meshes in scene"));
        return;
    }
    if (scene->mNumMaterials == 0) {
        failLoad(tr("No materials in scene"));
        return;
    }
    ScenePreparation::warnOldTangentSpaces(scene);
    // Measured after normalising or transforming, so the bounds are in the space the scene is used
    // in, and the replacement check below compares like with like.
    const ScenePreparation::BoundingBox box = ScenePreparation::computeBoundingBox(scene);
    impl_->boundingRadius = box.radius;
    impl_->boundingBoxCenter = box.center;
    impl_->boundingBoxSize = box.size;
    // A box of 2 x 4 x 3 gives 2.
    impl_->halfLargestExtent = 0.5f * std::max({ box.size.x(), box.size.y(), box.size.z() });
    if (impl_->loadMode == IMPORT_NORMALIZED) {
        aiVector3D center(0, 0, 0);
        float radius = 1.0f;
        ScenePreparation::rootMetaData(scene, ScenePreparation::kNormalizationCenter, center);
        ScenePreparation::rootMetaData(scene, ScenePreparation::kNormalizationRadius, radius);
        // Recorded so that a later load in one of the other import modes can apply the same
        // transform to a new mesh.
        setMetaData(SceneKeys::preNormalizationCenter(), QVector3D(center.x, center.y, center.z));
        setMetaData(SceneKeys::preNormalizationRadius(), radius);
    } else if (impl_->loadMode == REPLACE_KEEPING_STROKES) {
        const QVector3D oldCenter = toVector(metaData(SceneKeys::oldSceneCenter()));
        // Without a recorded radius this is 0, which fails the scale test below, so the
        // replacement is refused.
        const float oldRadius = metaData(SceneKeys::oldSceneRadius(), 0.0f).toFloat();
        const float newRadius = box.radius;
        bool overlap = true;
        // The centers must be closer than the sum of the radii on each axis. With radii 1 and 2,
        // an offset of 2.5 along x passes and one of 3 does not.
        for (int axis = 0; axis < 3; ++axis)
            overlap = overlap && newRadius + oldRadius > std::fabs(oldCenter[axis] - box.center[axis]);
        const float larger = std::max(newRadius, oldRadius), smaller = std::min(newRadius, oldRadius);
        // Radii may differ by a factor of up to 5 either way: 1 against 5 passes, 1 against 6
        // fails. Testing for zero first avoids the division.
        const bool scale = smaller > 0.0f && larger / smaller <= 5.0f;
        if (!overlap || !scale) {
            QString message = tr("Cannot replace mesh with strokes preservation.");
            if (!overlap)
                message += tr(" The new mesh does not overlap the previous one.");
            if (!scale)
                message += tr(" The meshes units and/or scales do not match.");
            message += tr(" Retry without strokes preservation or fix your mesh transformation.");
            failLoad(message);
            return;
        }
    }
    // Names are made unique before uids are assigned, because the uid map is keyed by name and two
    // materials sharing one could not be told apart. Unused materials go first too, so none of
    // them receives a uid.
    ScenePreparation::uniquifyMaterialNames(scene);
    ScenePreparation::uniquifyCameraNames(scene);
    ScenePreparation::removeUnusedMaterials(scene);
    ScenePreparation::fixLegacyBitangents(scene);
    impl_->materialUidsAdded = ScenePreparation::assignMaterialUids(scene, impl_->materialUidMap);
    logDebugInfo(kChannel).noquote()
        << QStringLiteral("3D scene %1 successfully loaded").arg(resolvedFileUrl().toArchiveUrl().toString());
}

// Only the scene goes; the bounds, polygon starts and uid flag keep their last values, so they do
// not show whether a scene is loaded.
void ResourceScene::doUnload()
{
    impl_->importer.FreeScene();
}

// Counts what Assimp reports for the scene; the polygon starts are not included.
uint64_t ResourceScene::computeMemorySize() const
{
    if (!impl_->importer.GetScene())
        return 0;
    aiMemoryInfo info;
    impl_->importer.GetMemoryRequirements(info);
    return info.total;
}

QReadWriteLock* ResourceScene::readWriteLock() const
{
    return &impl_->contentLock;
}

// The type name is ignored, as the format is always "assbin". Both a missing scene and a failed
// export throw save_resource_error, so a normal return means the export succeeded.
void ResourceScene::save(const ResourceUrl& target, const QString&)
{
    aiScene* scene = const_cast<aiScene*>(impl_->importer.GetScene());
    if (!scene)
        throw save_resource_error("can't save null scene");
    ensureImporterLogger();
    Assimp::Exporter exporter;
    exporter.SetIOHandler(new QvxAssimpIOSystem());
    // Written into the loaded scene itself, so it stays there after the save. It must precede the
    // export, since doLoad relies on it to report version 1.2 instead of 1.0.
    ScenePreparation::setRootMetaData(scene, ScenePreparation::kQvxAssbinMarker, int32_t(1));
    const QByteArray path = target.toArchiveUrl().toEncoded(QUrl::FullyEncoded);
    if (exporter.Export(scene, "assbin", path.constData(), 0) != aiReturn_SUCCESS) {
        logError(kChannel, tr("Failed to save 3D scene.\n%1").arg(QString::fromUtf8(exporter.GetErrorString())));
        throw save_resource_error("fail to save 3D scene");
    }
    logDebugInfo(kChannel).noquote() << QStringLiteral("3D scene successfully saved");
}

// This and the next two overrides route the resource's virtual calls to the base that was built
// from the file URL.
void ResourceScene::relocate(const ResourceUrl& location)
{
    FromFileResource<ResourceScene>::relocate(location);
}

ResourceMetaData* ResourceScene::metaDataStore()
{
    return FromFileResource<ResourceScene>::metaDataStore();
}

ResourceUrl ResourceScene::fileUrl(const ResourceUrl& hint) const
{
    return FromFileResource<ResourceScene>::fileUrl(hint);
}

// Acts only on meta data that had no version: the normalisation center and radius are carried over
// under their key's version. A value absent from the input is not invented, and the other scene
// keys are not copied here.
void ResourceScene::upgradeMetaData(ResourceMetaData::VersionedMap& output, QSet<QString>&,
    const ResourceMetaData::VersionedMap& input, const QSet<QString>&, bool, bool hadVersion) const
{
    if (hadVersion)
        return;
    for (const ResourceMetaData::Key* key :
        { &SceneKeys::preNormalizationCenter(), &SceneKeys::preNormalizationRadius() }) {
        const auto found = input.constFind(key->name());
        if (found != input.cend())
            output.insert(key->name(), { found->first, key->version() });
    }
}

AbstractResource::Usages ResourceScene::allowedUsages() const
{
    return NO_USAGE;
}

Owner<ResourceScene> ownScene(const QString& name, const QUrl& url)
{
    return ownScene(new ResourceScene(name, url, nullptr));
}

// Takes over the raw pointer in every case, so the caller must not use it after an empty owner
// comes back.
Owner<ResourceScene> ownScene(ResourceScene* scene)
{
    return ownResource(validOrDelete(scene));
}

} // namespace Qvx

namespace Qvx {

// Stops at the first mesh that fails and reports only that one. When nothing is loaded it returns
// false with an empty message, which sets that case apart from a bad mesh.
bool ResourceScene::validateMeshes(QString* error) const
{
    if (error)
        error->clear();
    const aiScene* current = scene();
    if (!isLoaded() || !current)
        return false;
    if (current->mNumMeshes == 0) {
        if (error)
            *error = tr("Invalid scene, no mesh found");
        return false;
    }
    for (unsigned m = 0; m < current->mNumMeshes; ++m) {
        const aiMesh* mesh = current->mMeshes[m];
        const QString name = mesh->mName.length ? QString::fromUtf8(mesh->mName.C_Str()) : QStringLiteral("unnamed");
        // A mesh without vertices is reported with this same message.
        if (!mesh->HasTextureCoords(0) || mesh->mNumVertices == 0) {
            if (error)
                *error = tr("Invalid scene, mesh '%1' has no UV coordinates").arg(name);
            return false;
        }
        if (!mesh->HasNormals() || !mesh->HasTangentsAndBitangents()) {
            if (error)
                *error = tr("Invalid scene, mesh '%1' has incomplete TBN vectors").arg(name);
            return false;
        }
    }
    return true;
}

// Materials without a name or with uid 0 are left out. If two share a uid, the later one in the
// scene replaces the earlier.
QMap<uint64_t, QString> ResourceScene::materialNames() const
{
    QMap<uint64_t, QString> names;
    const aiScene* current = scene();
    if (!current)
        return names;
    for (unsigned i = 0; i < current->mNumMaterials; ++i) {
        bool named = false;
        const QByteArray name = ScenePreparation::materialName(current->mMaterials[i], &named);
        const uint64_t uid = ScenePreparation::materialUid(current->mMaterials[i]);
        if (named && uid != 0)
            names.insert(uid, QString::fromUtf8(name));
    }
    return names;
}

// Built from materialNames, so a material without a name is missing here even when it has a uid.
QSet<uint64_t> ResourceScene::materialUids() const
{
    const QList<uint64_t> uids = materialNames().keys();
    return QSet<uint64_t>(uids.cbegin(), uids.cend());
}

// Lists unnamed materials and those with uid 0 as well, unlike materialNames. The entries point
// into the scene and must not outlive it.
QList<MaterialInfo> materialInfos(const aiScene* scene)
{
    QList<MaterialInfo> infos;
    if (!scene)
        return infos;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        MaterialInfo info;
        info.material = scene->mMaterials[i];
        info.name = ScenePreparation::materialName(info.material);
        info.uid = ScenePreparation::materialUid(info.material);
        infos.append(info);
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const unsigned index = scene->mMeshes[m]->mMaterialIndex;
        // Until the sort, entry i stands for scene material i, so a mesh's material index can be
        // used directly. An index past the end is skipped, and that mesh appears in no entry.
        if (index < unsigned(infos.size()))
            infos[int(index)].meshes.append(scene->mMeshes[m]);
    }
    // Has to come last, since it breaks the match between entry and material index. Uids 7, 0, 3
    // come out as 0, 3, 7, and entries with equal uids keep their scene order.
    std::stable_sort(
        infos.begin(), infos.end(), [](const MaterialInfo& a, const MaterialInfo& b) { return a.uid < b.uid; });
    return infos;
}

} // namespace Qvx
