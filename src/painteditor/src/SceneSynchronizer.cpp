/*
 * Keeps the project's texture sets in step with the materials of its mesh scene and opens or
 * closes the project in the viewer. setScene() only stores the scene; updateScene() does the work:
 * it validates the scene, tears down the old set-up, lists the materials, pairs them with texture
 * sets, marks which sets are used and hands the result to the viewer. The pairing must come before
 * the usage update, which relies on the UIDs it writes. needsSetUp tells whether a complete run is
 * still owed, also after a failure.
 */
#include "painteditor/src/SceneSynchronizer.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ShaderStackDeclaration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/UniqueNameValidator.h"
#include "paintdata/src/DataDocument.h"
#include "painteditor/src/DataHandle.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/PaintEditorEntities.h"
#include "painteditor/src/PaintViewerCore.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/importer/ScenePreparation.h"
#include "shaders/src/ResourceShader.h"

#include <QRegExp>
#include <QRegularExpression>
#include <assimp/scene.h>
#include <map>
#include <vector>

namespace Qvx {

using PaintData::DataMaterial;
using PaintData::Int2;

namespace {

// The mesh-map usages a new texture set looks for, in this order, with the names their files carry.
const std::pair<MeshMapUsage, const char*> kMeshMapNames[] = {
    { MeshMapUsage_ID, "id" },
    { MeshMapUsage_AmbientOcclusion, "ambient_occlusion" },
    { MeshMapUsage_Curvature, "curvature" },
    { MeshMapUsage_NormalWorldSpace, "world_space_normals" },
    { MeshMapUsage_Position, "position" },
    { MeshMapUsage_Thickness, "thickness" },
    { MeshMapUsage_Normal, "normal_base" },
};

// Texture sets bound to no real scene material carry this name; they are never used.
const char kUnboundName[] = ".*";

// One texture set of the document during matching. The matched flag keeps a set from being given
// to two materials.
struct IndexEntry
{
    uint64_t uid;
    QByteArray name;
    Object textureSet;
    bool matched = false;
};

// Read-locks the scene for the scope, without loading it.
class ReadScope
{
public:
    explicit ReadScope(ResourceScene& scene)
        : scene_(scene)
    {
        scene_.tryLockForRead();
    }
    ~ReadScope() { scene_.unlock(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    ResourceScene& scene_;
};

} // namespace

struct SceneSynchronizer::Impl_
{
    // The callbacks and the viewer core and application pointers are optional; each is tested
    // before use.
    Context context;
    // Not owned: a QPointer turns null by itself when the resource is destroyed, and updateScene()
    // then treats the project as having no scene.
    QPointer<ResourceScene> scene;
    // True until updateScene() has run to its end, and again from the moment it tears a project
    // down.
    bool needsSetUp = true;

    void findMeshMaps(Object& textureSet, const QByteArray& sceneMaterialName) const;
    void applyShader(const Object& textureSet) const;
};

SceneSynchronizer::SceneSynchronizer(Context context)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = std::move(context);
}

SceneSynchronizer::~SceneSynchronizer() = default;

// Has no effect on the project until the next updateScene().
void SceneSynchronizer::setScene(ResourceScene* scene)
{
    impl_->scene = scene;
}

ResourceScene* SceneSynchronizer::scene() const
{
    return impl_->scene.data();
}

bool SceneSynchronizer::needsSetUp() const
{
    return impl_->needsSetUp;
}

// Lists the materials in the order of the imported file, including those no mesh uses. The mesh
// pointers point into the imported aiScene and live no longer than it does. Without imported data
// the list is empty.
QList<SceneMaterial> SceneSynchronizer::sceneMaterials(const ResourceScene& scene)
{
    QList<SceneMaterial> materials;
    const aiScene* imported = scene.scene();
    if (!imported)
        return materials;
    for (unsigned m = 0; m < imported->mNumMaterials; ++m) {
        SceneMaterial material;
        material.index = int(m);
        material.name = ScenePreparation::materialName(imported->mMaterials[m]);
        material.uid = ScenePreparation::materialUid(imported->mMaterials[m]);
        for (unsigned i = 0; i < imported->mNumMeshes; ++i) {
            if (imported->mMeshes[i]->mMaterialIndex == m)
                material.meshes.append(imported->mMeshes[i]);
        }
        materials.append(material);
    }
    return materials;
}

// Tiles are switched off rather than removed, so they keep their place and contents. With tiles
// (0,0) and (1,0) and meshes in (1,0) and (2,0), the first becomes inactive, the second stays
// active and (2,0) is appended.
void SceneSynchronizer::updateUvTiles(Object textureSet, const QList<const aiMesh*>& meshes)
{
    std::map<std::pair<int32_t, int32_t>, int32_t> byIndices;
    for (std::size_t i = 0, count = textureSet.arraySize("uvTiles"); i < count; ++i) {
        Struct tile = textureSet.getStructAt("uvTiles", int32_t(i));
        tile.setPrimitive("active", Primitive(false));
        const Int2 indices = tile.getPrimitive("indices").int2Value();
        byIndices.emplace(std::make_pair(indices.x(), indices.y()), int32_t(i));
    }
    for (const aiMesh* mesh : meshes) {
        const std::pair<int32_t, int32_t> indices = meshTile(mesh);
        const auto found = byIndices.find(indices);
        if (found != byIndices.end()) {
            textureSet.getStructAt("uvTiles", found->second).setPrimitive("active", Primitive(true));
            continue;
        }
        Struct tile = textureSet.context()->createStruct("DataUVTile");
        tile.setPrimitive("indices", Primitive(Int2(indices.first, indices.second)));
        tile.setPrimitive("active", Primitive(true));
        textureSet.appendStruct("uvTiles", tile);
        // Recorded at once, so a second mesh in the same new tile finds it and does not append a
        // duplicate.
        byIndices.emplace(indices, int32_t(textureSet.arraySize("uvTiles") - 1));
    }
}

// Links each mesh map usage to the first image resource named after the material and the usage,
// such as "Mat_curvature" in any case. A usage without such an image is left untouched.
void SceneSynchronizer::Impl_::findMeshMaps(Object& textureSet, const QByteArray& sceneMaterialName) const
{
    ResourcesManager_* registry = ResourcesManager_::instance();
    if (!registry)
        return;
    // The name is matched as it stands: "Mat(1)" must find "Mat(1)_curvature", not a group.
    const QString name = QRegularExpression::escape(QString::fromUtf8(sceneMaterialName));
    MaterialPresenter presenter(textureSet);
    for (const auto& [usage, usageName] : kMeshMapNames) {
        // Both parts go into a single arg() call: chained calls would also replace a "%2" that is
        // part of the material's name.
        const QRegExp pattern(QStringLiteral("%1_%2").arg(name, QLatin1String(usageName)), Qt::CaseInsensitive);
        for (AbstractResource* resource : registry->findResources(context.resources, pattern, QByteArray(), 0)) {
            // Resources of other kinds may match the name as well; they are passed over.
            if (qobject_cast<ResourceImage*>(resource)) {
                presenter.setMeshMapUrl(resource->resourceUrl().url().toString(), usage);
                break;
            }
        }
    }
}

// Pairs each scene material with a texture set: by UID, else by name, else by creating one. With
// sets A (1) and B (2) and materials A (1), B (7) and C (9), A matches by UID, B by name and takes
// UID 7, and C is created. Returns the UIDs of the sets that were there before and found no
// material.
QSet<uint64_t> SceneSynchronizer::matchTextureSets(
    Object root, const QList<SceneMaterial>& materials, bool splitPerUdim)
{
    std::vector<IndexEntry> index;
    // Holds positions and not pointers, because the vector still grows and may move its entries.
    // Of several sets with the same name, the first is kept.
    std::map<QByteArray, std::size_t> byName;
    QSet<QString> names;
    for (auto [it, end] = root.objects("materials"); it != end; ++it) {
        const Object textureSet = *it;
        const QByteArray name = QByteArray::fromStdString(textureSet.getPrimitive("sceneMaterialName").stringValue());
        index.push_back({ textureSet.getPrimitive("sceneMaterialUID").uint64Value(), name, textureSet });
        byName.emplace(name, index.size() - 1);
        names.insert(QString::fromUtf8(name));
    }

    for (const SceneMaterial& material : materials) {
        Object textureSet;
        for (IndexEntry& entry : index) {
            // Skipping matched entries lets two materials with the same UID take two sets with
            // that UID, one each.
            if (!entry.matched && entry.uid == material.uid) {
                entry.matched = true;
                textureSet = entry.textureSet;
                break;
            }
        }
        if (textureSet.isNull()) {
            const auto named = byName.find(material.name);
            if (named != byName.end() && !index[named->second].matched) {
                IndexEntry& entry = index[named->second];
                entry.matched = true;
                textureSet = entry.textureSet;
                // Stores the new UID, so the next run matches by UID and updateMaterialsUsage()
                // sees the set as used.
                textureSet.setPrimitive("sceneMaterialUID", Primitive(material.uid));
            }
        }
        if (textureSet.isNull() && impl_->context.createTextureSet) {
            // The names of all sets are avoided, including those created earlier in this loop, so
            // scene materials sharing a name still get distinct sets.
            const QString unique = makeUniqueName(QString::fromUtf8(material.name), names, QStringLiteral(" "));
            names.insert(unique);
            const QByteArray name = unique.toUtf8();
            textureSet = impl_->context.createTextureSet(material.uid, name);
            if (textureSet.isValid()) {
                root.appendObject("materials", textureSet);
                // The search uses the unique name, so a renamed set looks for maps under its new
                // name and not under the material's.
                impl_->findMeshMaps(textureSet, name);
                if (impl_->context.importMaterialLayers)
                    impl_->context.importMaterialLayers(textureSet, material);
            }
        }
        // Raises the data framework's messages for a missing or foreign texture set.
        DataHandle<DataMaterial>(textureSet).typed();
        if (splitPerUdim) {
            textureSet.setPrimitive("useUVTiles", Primitive(true));
            updateUvTiles(textureSet, material.meshes);
        } else {
            // The uvTiles array itself is left alone, so its entries are still there when
            // splitting is turned on again.
            textureSet.setPrimitive("useUVTiles", Primitive(false));
        }
    }

    // Newly created sets are not in the index and so cannot appear here.
    QSet<uint64_t> unmatched;
    for (const IndexEntry& entry : index) {
        if (!entry.matched)
            unmatched.insert(entry.uid);
    }
    return unmatched;
}

// Makes the texture set's stacks follow the ones its shader declares. It does nothing without
// material settings, with a shaderId past the end of "shaders", or when the shader resource is not
// found.
void SceneSynchronizer::Impl_::applyShader(const Object& textureSet) const
{
    const Object settings = context.materialSettings ? context.materialSettings() : Object();
    if (settings.isNull())
        return;
    const uint64_t shaderId = textureSet.getPrimitive("shaderId").uint64Value();
    if (shaderId >= settings.arraySize("shaders"))
        return;
    const Object shader = settings.getObjectAt("shaders", int32_t(shaderId));
    const QString url = QString::fromStdString(shader.getPrimitive("shaderUrl").stringValue());
    auto* resource = findResourceByUrl<ResourceShader>(ResourceUrl::fromString(url, nullptr));
    if (!resource)
        return;
    // Loading changes the resource and needs the write lock, which is given back before the read
    // lock is taken below.
    if (resource->tryLockForWrite()) {
        if (!resource->isLoaded())
            resource->load();
        resource->unlock();
    }
    QList<OGLHelpers::ShaderStackDefinition> stacks;
    if (resource->tryLockForRead()) {
        QSet<QString> seen;
        for (const OGLHelpers::ShaderDescription& stage : resource->program(0, 0)) {
            for (const OGLHelpers::ShaderStackDefinition& stack : stage.stacks.items) {
                // Several stages of the program may declare the same stack; only the first valid
                // one per id is taken.
                if (stack.valid && !seen.contains(stack.id)) {
                    seen.insert(stack.id);
                    stacks.append(stack);
                }
            }
        }
        resource->unlock();
    }
    // These pointers lead into stacks, which must not change until applyShaderStacks() has
    // returned.
    QList<const ShaderStackDeclaration*> declarations;
    for (const OGLHelpers::ShaderStackDefinition& stack : stacks)
        declarations.append(&stack);
    MaterialPresenter(textureSet).applyShaderStacks(declarations);
    if (context.viewerCore)
        context.viewerCore->onStacksChanged(MaterialPresenter(textureSet).stacks());
}

// A set counts as used when its UID is not among the unmatched ones and it is bound to a real
// material. Only used sets get their shader's stacks applied.
void SceneSynchronizer::updateMaterialsUsage(const QSet<uint64_t>& unmatchedUids)
{
    const Object root = impl_->context.documentRoot ? impl_->context.documentRoot() : Object();
    if (root.isNull())
        return;
    for (auto [it, end] = root.objects("materials"); it != end; ++it) {
        const Object textureSet = *it;
        const bool used = !unmatchedUids.contains(textureSet.getPrimitive("sceneMaterialUID").uint64Value())
            && textureSet.getPrimitive("sceneMaterialName").stringValue() != kUnboundName;
        MaterialPresenter(textureSet).setUsed(used);
        if (used)
            impl_->applyShader(textureSet);
    }
}

void SceneSynchronizer::updateScene()
{
    Impl_& d = *impl_;
    PaintViewerCore* core = d.context.viewerCore;
    ResourceScene* scene = d.scene.data();
    // Nothing to do once set up, if there is no viewer core or it already shows this very scene.
    if (!d.needsSetUp && (!core || scene == core->meshScene()))
        return;
    try {
        const Object root = d.context.documentRoot ? d.context.documentRoot() : Object();
        bool valid = false;
        if (root.isValid() && scene) {
            ReadScope lock(*scene);
            // A scene that is not loaded is not loaded here; it counts as invalid, and the project
            // is closed.
            if (scene->isLoaded()) {
                QString message;
                valid = scene->validateMeshes(&message);
                if (!valid && !message.isEmpty())
                    logError(PaintEditorChannel::PaintEditor, message);
            }
        }
        const float scale = valid ? scene->metaData(SceneKeys::preNormalizationRadius(), 1.0).toFloat() : 1.f;
        emit K7AppState::instance()->uiSceneScaleChanged(scale);

        // Only a first set-up with a valid scene skips the teardown, as nothing is open yet. A
        // valid scene replacing another one is torn down and set up again below; an invalid one
        // ends after the teardown.
        if (!(d.needsSetUp && valid)) {
            if (core)
                core->onProjectAboutToClose();
            d.needsSetUp = true;
            if (d.context.resetViewersLayout)
                d.context.resetViewersLayout();
            if (d.context.application)
                d.context.application->project.reset();
        }
        if (!valid)
            return;

        if (scene->metaData(SceneKeys::importCameras(), false).toBool() && d.context.importCameras) {
            // Cleared before the import, so the cameras are brought in once and not again by later
            // updates.
            scene->setMetaData(SceneKeys::importCameras(), false);
            d.context.importCameras(*scene);
        }
        // Each lock covers just the step that reads the scene; the usage update, the entities and
        // the viewer run after it is released.
        QList<SceneMaterial> materials;
        {
            ReadScope lock(*scene);
            materials = sceneMaterials(*scene);
        }
        const bool split = scene->metaData(SceneKeys::splitMeshesPerUdim(), false).toBool();
        QSet<uint64_t> unmatched;
        {
            // Held during the matching because the meshes are read for their tiles, and the import
            // of material layers requires the scene's read lock.
            ReadScope lock(*scene);
            unmatched = matchTextureSets(root, materials, split);
        }
        updateMaterialsUsage(unmatched);
        if (d.context.application)
            rebuildDocumentEntities(*d.context.application, root, scene);
        if (core)
            core->onProjectOpened(d.context.archive ? d.context.archive() : nullptr, scene, root);
        // Reached only if nothing threw. After an exception in the steps above the flag is still
        // true, so the next updateScene() starts over.
        d.needsSetUp = false;
    } catch (const DataException& error) {
        logDebugError(PaintEditorChannel::PaintEditor)
            << "..\\src\\painteditor\\src\\painteditor" << 1085 << error.what();
    }
}

} // namespace Qvx
