/*
 * Turns the textures and factors of a glTF material into fill layers of a texture set. The entry
 * function finds the material by its stored id, walks its texture properties and hands each file
 * to an Import, which loads it, splits packed images into channels and registers the results with
 * the project. Import gathers the sources and a mask of filled channels. Once all textures are in,
 * buildLayers makes one layer from the sources and, if the material has factors, a second one that
 * multiplies them in.
 */
#include "painteditor/src/SceneMaterialImport.h"

#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/SourceBuilders.h"
#include "image/src/PixelOperations.h"
#include "image/src/SurfaceUniformity.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/src/LogManager.h"
#include "paintdata/src/DataChannelType.h"
#include "painteditor/src/SceneSynchronizer.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/SurfaceImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QUrl>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <cstring>
#include <vector>

namespace Qvx {

namespace {

const LogChannel kChannel = QStringLiteral("Load textures from scene");

using namespace PaintData;
// Each constant is used as a single bit: masks of several channels are built with | and tested
// with & below.
constexpr unsigned kBaseColor = DataChannelType_BaseColor;
constexpr unsigned kOpacity = DataChannelType_Opacity;
constexpr unsigned kEmissive = DataChannelType_Emissive;
constexpr unsigned kRoughness = DataChannelType_Roughness;
constexpr unsigned kMetallic = DataChannelType_Metallic;
constexpr unsigned kNormal = DataChannelType_Normal;
constexpr unsigned kAmbientOcclusion = DataChannelType_AO;
// Blending mode "Multiply".
constexpr int kMultiply = 4;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

const aiMaterial* materialOfUid(const aiScene* scene, quint64 uid)
{
    // A null scene makes the loop end at once, so the caller gets null just as for an unknown id.
    for (unsigned i = 0; scene && i < scene->mNumMaterials; ++i) {
        const aiMaterialProperty* property = nullptr;
        if (aiGetMaterialProperty(scene->mMaterials[i], "$mat.uid", 0, 0, &property) != aiReturn_SUCCESS || !property)
            continue;
        quint64 stored = 0;
        // The id is stored as raw bytes. The length is checked so that the copy does not read past
        // the property, and memcpy is used because the data need not be aligned for a 64-bit
        // integer.
        if (property->mType != aiPTI_Buffer || property->mDataLength < sizeof(stored))
            continue;
        std::memcpy(&stored, property->mData, sizeof(stored));
        if (stored == uid)
            return scene->mMaterials[i];
    }
    return nullptr;
}

// The four-channel format that keeps the component type of the loaded base colour.
Image::PixelFormat fourChannelFormat(Image::PixelFormat format)
{
    // The component type comes as a single-channel format: a half-float RGB image yields LUM16F
    // and so becomes RGBA16F. Types without a case of their own end as RGBA8.
    switch (Image::componentType(format)) {
    case Image::LUM32F:
        return Image::RGBA32F;
    case Image::LUM16F:
        return Image::RGBA16F;
    case Image::LUM16:
        return Image::RGBA16;
    default:
        return Image::RGBA8;
    }
}

// Collects the images of one material for one texture set. The add and load calls come first, in
// any order, and buildLayers comes last, since it reads what they gathered.
class Import
{
public:
    Import(const Object& textureSet, K7PaintProject* project)
        : textureSet_(textureSet)
        , project_(project)
    {
    }

    void addChannelImage(const Image::Surface& surface, const QString& rawPath, unsigned channel)
    {
        // The first image to fill a channel wins. The bit is set only after a successful import,
        // so a file that failed leaves the channel open for a later one.
        if (mask_ & channel)
            return;
        const QString identifier = channelIdentifier(int(channel));
        // The base name stops at the first dot: "maps/wall.v2.png" gives "wall", followed by an
        // underscore and the channel's identifier.
        const QString name = QStringLiteral("%1_%2").arg(QFileInfo(rawPath).baseName(), identifier);
        QString error;
        Owner<ResourceImage> image = ResourceImage::createFromSurface(
            name, project_->resourceContext(), surface, AbstractResource::TEXTURE, error);
        if (!image) {
            logWarning(kChannel,
                tr("The loading of the channel %1 from the texture %2 has failed: %3").arg(identifier, rawPath, error));
            return;
        }
        addSource(Owner<AbstractResource>(std::move(image)), channel);
    }

    void loadReferencedMap(const QUrl& url, unsigned channel)
    {
        if (mask_ & channel)
            return;
        // Decoding turns "old%20wall.png" back into "old wall", so the resource gets a readable
        // name.
        const QString name = QFileInfo(url.path(QUrl::FullyDecoded)).baseName();
        ResourceImage* image = ResourceImage::createFromUrl(name, url, project_->resourceContext());
        if (image)
            image->setUsage(AbstractResource::TEXTURE);
        // From here the owner holds the resource; a null one from a failed load is caught by the
        // next test.
        Owner<AbstractResource> owner = ownResource<AbstractResource>(image);
        if (!owner) {
            logWarning(kChannel, tr("The loading of the referenced map %1 failed").arg(url.toString()));
            return;
        }
        addSource(std::move(owner), channel);
    }

    // `failure` takes the file's path and the loader's error text.
    static bool loadSurface(const QUrl& url, Image::Surface& surface, const char* failure)
    {
        SurfaceImporter importer;
        if (importer.importFromUrl(url, surface))
            return true;
        // The callers pass literals marked with QT_TRANSLATE_NOOP, so the lookup of the
        // translation happens only here, when a load has failed.
        logWarning(kChannel, tr(failure).arg(url.toLocalFile(), importer.errorString()));
        return false;
    }

    void addPackedBaseColor(const QUrl& url, const QString& rawPath)
    {
        Image::Surface loaded;
        if (!loadSurface(url, loaded,
                QT_TRANSLATE_NOOP("QObject", "The loading of the packed diffuse/opacity image %1 has failed: %2")))
            return;
        const Image::PixelFormat target = fourChannelFormat(loaded.format());
        if (loaded.format() == target) {
            addChannelImage(loaded, rawPath, kBaseColor);
        } else {
            // A failed conversion adds no base colour, but the opacity below is still tried, as it
            // is read from the loaded surface.
            Image::Surface converted;
            if (loaded.convert(converted, target))
                addChannelImage(converted, rawPath, kBaseColor);
        }
        // The loader widens every 8-bit colour file to four channels; only a file with alpha has an opacity.
        if (Image::channelCount(loaded.format()) == 4 && loaded.alphaFormat() != Image::AF_OPAQUE) {
            // Index 3 is alpha, which becomes an image of its own because a source here serves a
            // single channel.
            Image::Surface alpha;
            if (Image::extractChannel(loaded, alpha, 3))
                addChannelImage(alpha, rawPath, kOpacity);
        }
    }

    void addPackedOcclusionRoughnessMetallic(const QUrl& url, const QString& rawPath)
    {
        Image::Surface loaded;
        if (!loadSurface(url, loaded,
                QT_TRANSLATE_NOOP(
                    "QObject", "The loading of the packed AO/Roughness/Metallic image %1 has failed: %2")))
            return;
        // Three channels are needed because red, green and blue each carry a separate map; a grey
        // or two-channel image is refused as a whole.
        if (Image::channelCount(loaded.format()) < 3) {
            logWarning(
                kChannel, tr("The packed AO/Roughness/Metallic image %1 must be a RGB texture").arg(url.toLocalFile()));
            return;
        }
        Image::Surface channels[3];
        for (int c = 0; c < 3; ++c)
            Image::extractChannel(loaded, channels[c], c);
        // glTF leaves red black when the material has no occlusion in that image.
        if (!Surfaces::isUniform(channels[0], 0.f))
            addChannelImage(channels[0], rawPath, kAmbientOcclusion);
        // glTF packs roughness in green and metallic in blue, hence indices 1 and 2.
        addChannelImage(channels[1], rawPath, kRoughness);
        addChannelImage(channels[2], rawPath, kMetallic);
    }

    void buildLayers(const aiMaterial* material)
    {
        // Without a single imported image the texture set stays untouched: the factors alone do
        // not make a layer.
        if (sources_.empty())
            return;
        DataContext& context = *textureSet_.context();
        const Object stack = MaterialPresenter(textureSet_).usedStack();
        Object layers = stack.getObject("stack");
        Object imported = createFillLayer(context, kBaseColor, {});
        imported.setPrimitive("label", Primitive(tr("Imported textures").toStdString()));
        layers.insertObject("items", 0, imported);
        Object fill = imported.getObject("actions").getObjectAt("items", 0);
        // The layer's first action is its fill. The sources it was created with are removed so
        // that it holds only the imported images.
        fill.clearArray("sources");
        for (const Object& source : sources_)
            fill.appendObject("sources", source);

        ChannelColors factors;
        unsigned channels = 0;
        // Records the value and marks the channel together, so that `channels` names exactly the
        // entries of `factors` that were set. Scalar factors are passed three times to fill the
        // three components.
        const auto put = [&](unsigned channel, float r, float g, float b) {
            factors[channel] = PaintData::Float3(r, g, b);
            channels |= channel;
        };
        aiColor4D colour;
        // The diffuse colour is preferred and the base colour is the fallback. A colour of (1,
        // 0.5, 0.5, 0.8) gives that RGB as the base colour factor and 0.8 as the opacity factor.
        if (aiGetMaterialColor(material, "$clr.diffuse", 0, 0, &colour) == aiReturn_SUCCESS
            || aiGetMaterialColor(material, AI_MATKEY_BASE_COLOR, &colour) == aiReturn_SUCCESS) {
            put(kBaseColor, colour.r, colour.g, colour.b);
            put(kOpacity, colour.a, colour.a, colour.a);
        }
        // Tries the glTF-specific key first, then the general one; false means that neither is
        // present, and the factor is then left out.
        const auto readFloat = [material](const char* key, const char* currentKey, float& value) {
            return aiGetMaterialFloatArray(material, key, 0, 0, &value, nullptr) == aiReturn_SUCCESS
                || aiGetMaterialFloatArray(material, currentKey, 0, 0, &value, nullptr) == aiReturn_SUCCESS;
        };
        float value = 0.f;
        if (readFloat("$mat.gltf.pbrMetallicRoughness.roughnessFactor", "$mat.roughnessFactor", value))
            put(kRoughness, value, value, value);
        if (readFloat("$mat.gltf.pbrMetallicRoughness.metallicFactor", "$mat.metallicFactor", value))
            put(kMetallic, value, value, value);
        if (aiGetMaterialColor(material, "$clr.emissive", 0, 0, &colour) == aiReturn_SUCCESS)
            put(kEmissive, colour.r, colour.g, colour.b);
        // Without factors there is nothing to multiply, so only the layer of images remains.
        if (!channels)
            return;
        Object multiply = createFillLayer(context, channels, factors);
        multiply.setPrimitive("label", Primitive(tr("Multiply factors").toStdString()));
        // Index 1 puts it right after the image layer, which went in at index 0; the items that
        // were there before follow both.
        layers.insertObject("items", 1, multiply);
        // Visits the set bits from the lowest up: for channels = 5 it handles 1 and 4 and stops at
        // 8. The test of `bit` against zero ends the loop when the shift runs past the top bit,
        // where 0 <= channels would hold for ever.
        for (unsigned bit = 1; bit && bit <= channels; bit <<= 1)
            if (channels & bit)
                addBlendingEntry(multiply, bit, kMultiply);
    }

private:
    void addSource(Owner<AbstractResource> resource, unsigned channel)
    {
        // The project takes over the resource and gives back a weak reference; a null one means
        // that there is nothing to refer to, and the channel stays open.
        const WeakRef<AbstractResource> stored = project_->importResource(std::move(resource));
        if (stored.isNull())
            return;
        const std::string url = AbstractResource::resourceUrl(stored.rawPointer()).toStdString();
        Object source = createBitmapSource(*textureSet_.context(), url);
        if (!source.isValid())
            return;
        // Limits the source to its one channel, since the fill layer holds the sources of several
        // channels side by side.
        source.setPrimitive("channelTypes", Primitive(uint32_t(channel)));
        sources_.push_back(source);
        mask_ |= channel;
    }

    Object textureSet_;
    K7PaintProject* project_ = nullptr;
    // Sources in the order of their import, kept until buildLayers appends them to the fill.
    std::vector<Object> sources_;
    // Channels that already have a source; set only at the end of addSource.
    unsigned mask_ = 0;
};

} // namespace

void importSceneMaterialLayers(const Object& textureSet, AbstractResource* sceneResource, K7PaintProject* project)
{
    // The cast gives null for a null pointer as well as for a resource of another type, so one
    // test covers both.
    auto* scene = qobject_cast<ResourceScene*>(sceneResource);
    if (!scene || !project || !textureSet.isValid())
        return;
    // Held until the function returns, because `material` and its properties point into the
    // scene's own data up to the end of buildLayers.
    ResourceLockGuard lock(ResourceLockGuard::Read, scene);
    if (!lock.isLocked() || !scene->isLoaded())
        return;
    const QString meshPath = QUrl(scene->metaData(MetaDataKeys::originUrl(), QString()).toString()).toLocalFile();
    const QFileInfo meshFile(meshPath);
    // The text form only, in any letter case: "Model.GLTF" goes on, "model.glb" does not. An
    // origin that is not a local file gives an empty path and stops here too.
    if (meshFile.suffix().compare(QLatin1String("gltf"), Qt::CaseInsensitive) != 0)
        return;
    const QDir folder(meshFile.absolutePath());

    const quint64 uid = quint64(textureSet.getPrimitive("sceneMaterialUID").uint64Value());
    const aiMaterial* material = materialOfUid(scene->scene(), uid);
    if (!material)
        return;

    Import import(textureSet, project);
    // The order of the properties matters: when two images offer the same channel, the one listed
    // first is kept.
    for (unsigned i = 0; i < material->mNumProperties; ++i) {
        const aiMaterialProperty* property = material->mProperties[i];
        // Only the file names: the importer also files other strings (UV mapping names) under texture types.
        if (property->mSemantic == aiTextureType_NONE || property->mType != aiPTI_String
            || std::strcmp(property->mKey.C_Str(), _AI_MATKEY_TEXTURE_BASE) != 0)
            continue;
        aiString path;
        if (aiGetMaterialString(
                material, property->mKey.C_Str(), int(property->mSemantic), int(property->mIndex), &path)
            != aiReturn_SUCCESS)
            continue;
        // glTF URIs are percent-encoded; the file name is not.
        const QString rawPath = QUrl::fromPercentEncoding(QByteArray(path.C_Str()));
        // Paths are taken relative to the scene file's folder: "../tex/old%20wall.png" next to a
        // scene in /m/scene becomes /m/tex/old wall.png.
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(folder.absoluteFilePath(rawPath)));
        // Base colour and metallic-roughness files are loaded as surfaces to be split, while
        // emissive and normal maps fill one channel and are referenced by their URL.
        switch (property->mSemantic) {
        case aiTextureType_DIFFUSE:
            import.addPackedBaseColor(url, rawPath);
            break;
        case aiTextureType_EMISSIVE:
            import.loadReferencedMap(url, kEmissive);
            break;
        case aiTextureType_NORMALS:
            import.loadReferencedMap(url, kNormal);
            break;
        case aiTextureType_UNKNOWN:
            // The glTF importer files the packed metallic-roughness image (occlusion in red) under this type.
            import.addPackedOcclusionRoughnessMetallic(url, rawPath);
            break;
        default:
            break;
        }
    }
    import.buildLayers(material);
}

std::function<void(const Object& textureSet, const SceneMaterial& material)> sceneMaterialLayersHook(
    std::function<ResourceScene*()> scene, std::function<K7PaintProject*()> project)
{
    // The two getters are moved into the hook and asked on each call, so it works on the scene and
    // project of that moment. An empty getter counts as a null result, and the call then does
    // nothing.
    return [scene = std::move(scene), project = std::move(project)](const Object& textureSet, const SceneMaterial&) {
        ResourceScene* current = scene ? scene() : nullptr;
        K7PaintProject* currentProject = project ? project() : nullptr;
        if (current && currentProject)
            importSceneMaterialLayers(textureSet, current, currentProject);
    };
}

} // namespace Qvx
