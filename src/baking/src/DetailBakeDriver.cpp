// The high-to-low bake behind DetailMapBaker::bake: the high-poly scene gathered into flat arrays and one ray
// scene, the output walked in tiles whose low-poly sample maps are drawn on the GPU and whose texel strips cast
// their rays on the global pool, then the kind's post-processing.

#include "baking/src/AOTraits.h"
#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BBoxVisitor.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/BakingLogger.h"
#include "baking/src/BakingSamplers.h"
#include "baking/src/BentNormalsTraits.h"
#include "baking/src/CounterVisitor.h"
#include "baking/src/CurvatureTraits.h"
#include "baking/src/DetailBakePlan.h"
#include "baking/src/DetailMapBaker.h"
#include "baking/src/DirectedEdgeStructure.h"
#include "baking/src/GeometryGrabVisitor.h"
#include "baking/src/HeightTraits.h"
#include "baking/src/LowPolyPasses.h"
#include "baking/src/MapPadding.h"
#include "baking/src/MaskTraits.h"
#include "baking/src/MeanCurvatureKernel.h"
#include "baking/src/MeshIDMapParameters.h"
#include "baking/src/NormalTraits.h"
#include "baking/src/PositionTraits.h"
#include "baking/src/ProgressStep.h"
#include "baking/src/RayScene.h"
#include "baking/src/RaytraceTile.h"
#include "baking/src/Scene.h"
#include "baking/src/SecondaryRayTable.h"
#include "baking/src/SmoothNormalsVisitor.h"
#include "baking/src/TextureNormalTraits.h"
#include "baking/src/TextureSampler.h"
#include "baking/src/TextureTraits.h"
#include "baking/src/ThicknessTraits.h"
#include "baking/src/TiledImage.h"
#include "baking/src/TriangleColorTraits.h"
#include "baking/src/VertexColorTraits.h"
#include "log/src/Logger.h"
#include "utils/src/AlignedBuffer.h"

#include <QPoint>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace Qvx::Baking {

namespace {

// A zero-filled, 16-byte aligned array from Qvx::alignedAlloc, which the mesh cleaning may replace through ref().
template <class T> class AlignedArray
{
public:
    AlignedArray() = default;
    ~AlignedArray() { alignedFree(data_); }
    // The destructor frees the block, so a copy would free it twice.
    AlignedArray(const AlignedArray&) = delete;
    AlignedArray& operator=(const AlignedArray&) = delete;

    // Frees the earlier block first. At least one element is allocated, so an empty scene still
    // yields a valid pointer, while an array that was not allocated keeps returning null. The
    // elements are only zeroed, not constructed, so T has to be plain data.
    void allocate(std::size_t count)
    {
        alignedFree(data_);
        const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(T);
        data_ = static_cast<T*>(alignedAlloc(bytes, 16));
        if (!data_)
            throw std::bad_alloc();
        std::memset(static_cast<void*>(data_), 0, bytes);
    }
    T* get() const { return data_; }
    // Whoever replaces the block through this reference hands the new one over: it is released by
    // alignedFree like the first.
    T*& ref() { return data_; }

private:
    T* data_ = nullptr;
};

SurfacePtr allocateSurface(const QSize& size, Image::PixelFormat format)
{
    auto surface = SurfacePtr::create(
        Surfaces::Surface::allocate(Image::SurfaceDescriptor(size.width(), size.height(), format)));
    if (!surface->hasData())
        throw std::bad_alloc();
    // Pitch times height also clears any padding at the end of the rows.
    std::memset(surface->data(), 0, std::size_t(surface->pitch()) * std::size_t(surface->height()));
    return surface;
}

void toSingleChannel(SurfacePtr& output)
{
    auto grey = SurfacePtr::create();
    // If the conversion fails, the caller keeps its four-channel surface.
    if (output->convert(*grey, Image::LUM32F))
        output = grey;
}

// The kinds whose traits carry SecondaryRayFields. They alone get a ray table, and they alone can
// ask for mesh matching on the secondary rays.
bool isSecondaryRayKind(DetailMapKind kind)
{
    return kind == DetailMapKind::AmbientOcclusion || kind == DetailMapKind::BentNormals
        || kind == DetailMapKind::Thickness;
}

} // namespace

// Seen as bits, 3 is contained in the other values: 35 adds 32, 19 adds 16, and 31 adds 4, 8 and
// 16. The condition for 31 is the one bake stores in transfersNormalMap, so the two have to change
// together.
std::uint32_t DetailMapBaker::requiredHighPolyAttributes() const
{
    switch (static_cast<DetailMapKind>(kind_)) {
    case DetailMapKind::Color:
        return 35;
    case DetailMapKind::Texture:
        return parameterValue("NormalMap").toBool() && parameterValue("ResultType").toInt() == 1 ? 31 : 19;
    default:
        return 3;
    }
}

QSharedPointer<Surfaces::Surface> DetailMapBaker::bake(AbstractBakingContext& context, const Scene* lowPoly,
    const Scene* highPoly, const Scene* cage, const QSize& outputSize, int uvSet, unsigned int dilationWidth,
    bool applyDiffusion)
{
    const auto kind = static_cast<DetailMapKind>(kind_);
    const Scene empty;
    const Scene& low = lowPoly ? *lowPoly : empty;

    ProgressStep step(context, tr((secondaryName() + " map computation").c_str()));
    const QSize udim = properties() ? properties()->udimTile() : QSize(0, 0);
    const QPoint udimTile(udim.width(), udim.height());
    // Zero-filled: a cancelled map, or a colour bake that casts nothing, holds no stale memory.
    SurfacePtr output = allocateSurface(outputSize, Image::RGBA32F);

    // The cage counts only when it is both asked for and present; otherwise the rays take their
    // directions from the low-poly normals.
    const bool useCage = parameterValue("UseCage").toBool() && cage;
    const bool ignoreBackface = parameterValue("IgnoreBackface").toBool();
    const bool primaryMatching = parameterValue("FilterMethod").toInt() == 1;
    const bool secondaryMatching = isSecondaryRayKind(kind) && parameterValue("FilterMethodSecondary").toInt() == 1;
    // Ambient occlusion without a listed high-poly mesh falls back to the low poly as occluder.
    // This choice also affects the ray distances and opens the normal-map set-up further down.
    const bool lowAsHigh = parameterValue("UseLowPolyAsHighPoly").toBool()
        || (kind == DetailMapKind::AmbientOcclusion && parameterValue("HiPolyMesh").toStringList().isEmpty());
    const Scene& high = lowAsHigh ? low : (highPoly ? *highPoly : empty);

    // The high poly is visited twice: this pass only counts, so that the flat arrays can be sized
    // before GeometryGrabVisitor fills them. The counts stay mutable because the curvature
    // cleaning may change them.
    CounterVisitor counter;
    high.accept(counter);
    std::uint32_t triangleCount = std::uint32_t(counter.triangles());
    std::uint32_t vertexCount = std::uint32_t(counter.vertices());

    AlignedArray<std::uint32_t> triangles, meshIds;
    AlignedArray<float> vertices, normals, colors, uvs, tangents, bitangents, curvatures;
    triangles.allocate(3 * std::size_t(triangleCount));
    vertices.allocate(4 * std::size_t(vertexCount));
    normals.allocate(3 * std::size_t(vertexCount));
    // Without matching the array stays null, and neither the ray scene nor the secondary rays are
    // given mesh identifiers.
    if (primaryMatching || secondaryMatching)
        meshIds.allocate(triangleCount);

    std::int32_t colorSource = NoColor;
    std::int32_t colorGenerator = 0;
    if (kind == DetailMapKind::Color) {
        colorSource = parameterValue("ColorSource").toInt();
        colorGenerator = parameterValue("ColorGenerator").toInt();
        // Vertex colours need one entry per vertex; the other sources colour whole triangles.
        colors.allocate(3 * std::size_t(colorSource == VertexColor ? vertexCount : triangleCount));
    }
    // A source outside the table gathers and casts nothing.
    const bool knownColorSource = colorSource >= VertexColor && colorSource <= NoColor;
    const auto colorMode = ColorMode(knownColorSource ? colorSource : NoColor);

    // Kind set-ups before the gathering.
    int highUvSet = 0;
    SurfacePtr texture;
    std::shared_ptr<Surfaces::IGenericSampler> textureSampler;
    const bool transfersNormalMap = kind == DetailMapKind::Texture && parameterValue("NormalMap").toBool()
        && parameterValue("ResultType").toInt() == 1;
    if (kind == DetailMapKind::Texture) {
        // A texture bake has nothing to transfer without its image, so it fails here, before the
        // costly gathering.
        if (!loadImageInto(context, parameterValue("TextureFileName").toString(), texture))
            throw std::runtime_error("detail texture loading failed");
        makePowerOfTwo(texture);
        textureSampler = createTextureSampler(texture, parameterValue("FilteringMode").toInt());
        if (!textureSampler)
            throw std::runtime_error("detail texture loading failed");
        highUvSet = parameterValue("HighPolyUVSet").toInt();
        uvs.allocate(2 * std::size_t(vertexCount));
        // Tangent frames only where the transfer turns the normal map by them.
        if (transfersNormalMap) {
            tangents.allocate(4 * std::size_t(vertexCount));
            bitangents.allocate(4 * std::size_t(vertexCount));
        }
    }
    SurfacePtr aoNormalMap, aoPositionMap;
    std::shared_ptr<Surfaces::IGenericSampler> aoNormalSampler, aoPositionSampler;
    // The normal map refines the occlusion of a mesh that shadows itself. If it cannot be loaded,
    // the bake goes on without it.
    if (kind == DetailMapKind::AmbientOcclusion && lowAsHigh) {
        const QString path = parameterValue("NormalMap").toString();
        if (parameterValue("NormalWP").toBool()) {
            loadImageInto(context, path, aoNormalMap);
        } else {
            // A tangent-space map is first drawn over the low poly into world space at the output
            // size; the other branch takes the file as it is.
            SurfacePtr tangentSpace;
            if (loadImageInto(context, path, tangentSpace))
                renderLowPolyNormalsTiled(low, context, outputSize, uvSet, parameterValue("InvertGreen").toBool(),
                    udimTile, tangentSpace, aoNormalMap);
        }
        if (aoNormalMap && aoNormalMap->hasData()) {
            makePowerOfTwo(aoNormalMap);
            aoNormalSampler = createNearestSampler(*aoNormalMap);
            // The low-as-high gathering reads the bake's own UV layout, the one the maps are drawn in.
            highUvSet = uvSet;
            uvs.allocate(2 * std::size_t(vertexCount));
            // Drawn at the size of the normal map, after that was brought to powers of two, so
            // that both maps cover the UV square with the same texel grid.
            renderLowPolyPositionsTiled(low, context, aoNormalMap->size(), uvSet, udimTile, aoPositionMap);
            aoPositionMap->flipVertically();
            aoPositionSampler = createNearestSampler(*aoPositionMap);
        }
        // The two samplers are used as a pair: the launch set-up tests only the normal sampler and
        // then passes both on.
        if (!aoNormalSampler || !aoPositionSampler) {
            aoNormalSampler.reset();
            aoPositionSampler.reset();
        }
    }
    PositionTraits positionTraits;
    if (kind == DetailMapKind::Position) {
        BBoxVisitor box(2, 0);
        low.accept(box);
        // Mode 0 fits each axis to its own extent, mode 1 scales the three alike by the largest,
        // and mode 2 keeps raw positions. In mode 1 a box of 4 by 2 by 1 gets the scale 0.25
        // throughout, and its offsets drop by 0, 1 and 1.5, which centres the shorter axes in the
        // range.
        const int normalization = parameterValue("Normalization").toInt();
        float extent[3];
        for (int a = 0; a < 3; ++a) {
            positionTraits.offset[a] = box.min()[std::size_t(a)];
            extent[a] = box.max()[std::size_t(a)] - box.min()[std::size_t(a)];
        }
        const float g = std::max({ extent[0], extent[1], extent[2] });
        for (int a = 0; a < 3; ++a) {
            // A flat axis (or a flat box) keeps the scale 1 instead of dividing by zero.
            if (normalization == 0) {
                positionTraits.scale[a] = extent[a] > 0.f ? 1.f / extent[a] : 1.f;
            } else if (normalization == 1) {
                positionTraits.scale[a] = g > 0.f ? 1.f / g : 1.f;
                positionTraits.offset[a] -= (g - extent[a]) / 2.f;
            } else if (normalization == 2) {
                positionTraits.offset[a] = 0.f;
            }
        }
        // Only Mode 1 singles out an axis; otherwise -1 says that none is chosen.
        positionTraits.axis = parameterValue("Mode").toInt() == 1 ? parameterValue("Axis").toInt() : -1;
    }

    // One colour per source name, or per mesh.
    const int identifierCount = colorSource == PerSource ? high.sourceCount() : int(counter.meshes());
    // The raw pointers are null for the arrays this kind did not allocate above.
    GeometryGrabVisitor grab(triangles.get(), vertices.get(), normals.get(), tangents.get(), bitangents.get(),
        colors.get(), uvs.get(), meshIds.get(), colorMode, ColorGeneratorKind(colorGenerator), identifierCount,
        highUvSet);
    high.accept(grab);
    // Missing attributes end the bake with a placeholder instead of the zeroed output. Colour per
    // mesh is let through even when the gathering is incomplete.
    if (!grab.isComplete() && !(kind == DetailMapKind::Color && colorSource == MeshColor)) {
        logger().warning() << "Not enough data in the high poly to use selected baker. Baking has been canceled.";
        return placeholderSurface();
    }
    const std::array<float, 6>& bounds = grab.bounds();
    // Longest side of the box, whose six floats are three minima and then three maxima. The extra
    // 0 keeps the size from going negative when the box is inverted. It is the unit for relative
    // ray and occluder distances.
    const float boundsSize = std::max({ bounds[3] - bounds[0], bounds[4] - bounds[1], bounds[5] - bounds[2], 0.f });

    const RayDistances distances = detailRayDistances(lowAsHigh, useCage, parameterValue("MaxHeight").toFloat(),
        parameterValue("MaxDepth").toFloat(), parameterValue("RelativeScale").toBool(), boundsSize);

    if (kind == DetailMapKind::Curvature) {
        // The cleaning may drop faces and append or reallocate vertices: everything after it reads the written-back
        // arrays and counts, and the faces keep their mesh identifiers.
        DirectedEdgeStructure edges;
        edges.build(vertices.ref(), vertexCount, triangles.ref(), triangleCount, normals.ref(),
            reinterpret_cast<std::int32_t*>(meshIds.get()));
        // Allocated only after the build, whose cleaning may have raised vertexCount: the kernel
        // and the hit interpolation index one float per remaining vertex.
        curvatures.allocate(vertexCount);
        MeanCurvatureKernel(curvatures.get(), vertices.get(), vertexCount, normals.get(), edges).run();
    }

    // Works in place on the index array, so it has to come before the ray scene is built on it;
    // raytrace.indices reads the same array at the hits.
    rewindTriangles(triangles.get(), triangleCount, vertices.get(), normals.get());
    const auto* triangleMeshIds = reinterpret_cast<const std::int32_t*>(meshIds.get());
    // Built after the last change to the arrays. It is declared after them and so destroyed before
    // they are freed.
    const RayScene rayScene(vertices.get(), vertexCount, triangles.get(), triangleCount,
        primaryMatching || secondaryMatching ? triangleMeshIds : nullptr);
    if (!rayScene.isValid())
        throw std::runtime_error(rayScene.error().toStdString());

    const DetailTiling tiling = detailTiling(outputSize, parameterValue("SubSampling").toInt());
    // Smallest and largest value over the tiles cast so far, passed by pointer to each launch and
    // read once, for the normalization range.
    MinMaxPair reduced;

    // Skew correction bends the low-poly normals, which a cage replaces, so the cage switches it
    // off.
    bool skew = parameterValue("SkewCorrection").toBool() && !useCage;
    const bool invertSkew = parameterValue("InvertSkewCorrection").toBool();
    SurfacePtr skewMap;
    std::unique_ptr<TiledImage> skewTiles;
    if (skew && loadImageInto(context, parameterValue("SkewMap").toString(), skewMap) && tiling.tileCount() > 0)
        skewTiles = std::make_unique<TiledImage>(skewMap, tiling.columns, tiling.rows, QSize(0, 0));
    // Without a loaded map that splits into the same rows and columns as the output, skew falls
    // away and the plain normals are drawn.
    skew = skewTiles && skewTiles->isValid();

    std::shared_ptr<Scene> smoothed;
    // The smoothed scene is also needed for skew when SmoothNormals is off, because the blended
    // drawing dereferences it for every tile.
    if (!useCage && (skew || parameterValue("SmoothNormals").toBool())) {
        SmoothNormalsVisitor smoothing(2, uvSet);
        low.accept(smoothing);
        smoothed = smoothing.scene();
    }

    const QSize samples = tiling.tileSamples();
    // One set of sample maps, sized for a tile with its subsamples, is redrawn for each tile. The
    // geometry pointers are borrowed from the arrays above.
    RaytraceContext raytrace;
    raytrace.positionMap = allocateSurface(samples, Image::RGBA32F);
    raytrace.directionMap = allocateSurface(samples, Image::RGBA32F);
    if (primaryMatching)
        raytrace.meshIdMap = allocateSurface(samples, Image::RGBA8);
    raytrace.output = output;
    raytrace.scene = &rayScene;
    raytrace.outputSize[0] = outputSize.width();
    raytrace.outputSize[1] = outputSize.height();
    raytrace.sampleWidth = samples.width();
    raytrace.stripHeight = tiling.stripHeight;
    raytrace.subSampling = tiling.subSampling;
    raytrace.frontalDistance = distances.frontal;
    raytrace.rearDistance = distances.rear;
    raytrace.ignoreBackface = ignoreBackface ? 1 : 0;
    raytrace.indices = triangles.get();
    raytrace.positions = vertices.get();
    raytrace.normals = normals.get();
    raytrace.colors = colors.get();

    // The kinds' launch data.
    const float occluderScale = parameterValue("MaxDistanceRelativeScale").toBool() ? boundsSize : 1.f;
    // Relative distances are fractions of the scene size: 0.1 in a scene 20 units wide becomes 2
    // units.
    const float minOccluder = parameterValue("MinDistance").toFloat() * occluderScale;
    const float maxOccluder = parameterValue("MaxDistance").toFloat() * occluderScale;
    SecondaryRayTable rayTable;
    SecondaryRayFields secondary;
    if (isSecondaryRayKind(kind)) {
        // A negative ray count is raised to 0 before the cast to unsigned, which would turn it
        // into a huge number.
        buildSecondaryRayTable(rayTable, parameterValue("Distribution").toInt(), parameterValue("Spread").toFloat(),
            std::uint32_t(std::max(0, parameterValue("NbSecondary").toInt())));
        secondary.rayTable = &rayTable;
        secondary.meshIds = secondaryMatching ? triangleMeshIds : nullptr;
        secondary.minOccluderDistance = minOccluder;
        secondary.maxOccluderDistance = maxOccluder;
        secondary.ignoreBackface = parameterValue("IgnoreBackfaceSecondary").toBool() ? 1 : 0;
    }
    // The traits of the different kinds are filled regardless of the kind; the switch in the tile
    // loop picks the one that is launched.
    AOTraits aoTraits;
    // Assigning through the base class copies just the shared ray fields and leaves the kind's own
    // members alone.
    static_cast<SecondaryRayFields&>(aoTraits) = secondary;
    aoTraits.attenuation = parameterValue("Attenuation").toInt();
    if (aoNormalSampler) {
        aoTraits.uvs = uvs.get();
        aoTraits.normalMapSampler = aoNormalSampler;
        aoTraits.positionMapSampler = aoPositionSampler;
        aoTraits.normalMapWidth = aoNormalMap->width();
        aoTraits.normalMapHeight = aoNormalMap->height();
    }
    BentNormalsTraits bentTraits;
    static_cast<SecondaryRayFields&>(bentTraits) = secondary;
    ThicknessTraits thicknessTraits;
    static_cast<SecondaryRayFields&>(thicknessTraits) = secondary;
    TextureTraits textureTraits { uvs.get(), textureSampler };
    TextureNormalTraits textureNormalTraits;
    textureNormalTraits.uvs = uvs.get();
    textureNormalTraits.sampler = textureSampler;
    textureNormalTraits.tangents = tangents.get();
    textureNormalTraits.bitangents = bitangents.get();
    textureNormalTraits.invertGreen = parameterValue("InvertGreen").toBool() ? 1 : 0;
    textureNormalTraits.tangentSpacePerFragment = context.tangentSpacePerFragment() ? 1 : 0;
    positionTraits.positions = vertices.get();
    CurvatureTraits curvatureTraits;
    // Null unless this is a curvature bake, the one kind that launches these traits.
    curvatureTraits.curvatures = curvatures.get();
    curvatureTraits.softSaturate = parameterValue("SoftSaturate").toBool() ? 1 : 0;
    curvatureTraits.intensity = parameterValue("Intensity").toFloat();

    step.setProgressStepEnd(1.f);
    // At least 1, since the progress fractions divide by it.
    const float tiles = float(std::max(1, tiling.tileCount()));
    for (std::int32_t row = 0; row < tiling.rows && !context.isCanceled(); ++row) {
        for (std::int32_t column = 0; column < tiling.columns; ++column) {
            const std::int32_t k = row * tiling.columns + column;
            // The tiles move the bar from 0.4 on. With four tiles, the third (k = 2) reports 0.4 +
            // 0.6 * 2.25 / 4 = 0.7375 here and 0.775 once it has passed the cancellation check.
            step.setProgress(0.4f + 0.6f * (float(k) + 0.25f) / tiles);
            // The break leaves only this row; the condition of the outer loop then ends the rest.
            if (context.isCanceled())
                break;
            step.setProgress(0.4f + 0.6f * (float(k) + 0.5f) / tiles);
            const QVector4D window = tiling.uvWindow(column, row);
            // Drawn first, because the cage pass takes this map as input to work out its offsets.
            renderLowPolyPositions(low, uvSet, udimTile, window, raytrace.positionMap);
            if (useCage) {
                renderPositionOffsets(*cage, uvSet, udimTile, window, raytrace.positionMap, raytrace.directionMap);
            } else if (skew) {
                // False once cancelled: the tile is not cast.
                if (!renderSkewBlendedNormals(low, *smoothed, context, samples, uvSet, false, invertSkew, udimTile,
                        window, skewTiles->tile(row, column), raytrace.directionMap))
                    break;
            } else {
                // The smoothed scene may exist only for the skew case, so the setting is asked
                // again.
                const bool smooth = parameterValue("SmoothNormals").toBool() && smoothed;
                renderLowPolyNormals(
                    smooth ? *smoothed : low, samples, uvSet, false, udimTile, window, {}, raytrace.directionMap);
            }
            if (primaryMatching)
                renderMeshIdMap(low, samples, uvSet, udimTile, window, raytrace.meshIdMap);

            const std::int64_t offset = tiling.tileOffset(column, row, output->pitch());
            const TileProgress progress { &step, float(k) / tiles, 1.f / tiles };
            // A generic lambda, so raytraceTile is instantiated for each traits type and the kind
            // is decided once per tile instead of at every hit.
            const auto launch = [&](const auto& traits) {
                raytraceTile(raytrace, offset, tiling.stripRows, progress, &reduced.min, &reduced.max, traits);
            };
            switch (kind) {
            case DetailMapKind::Height:
                launch(HeightTraits {});
                break;
            case DetailMapKind::Normal:
                launch(NormalTraits {});
                break;
            // A source without traits launches nothing, and the tile keeps its zeros.
            case DetailMapKind::Color:
                if (colorSource == VertexColor)
                    launch(VertexColorTraits {});
                else if (colorSource >= MeshColor && colorSource <= PerMesh)
                    launch(TriangleColorTraits {});
                break;
            case DetailMapKind::AmbientOcclusion:
                launch(aoTraits);
                break;
            case DetailMapKind::BentNormals:
                launch(bentTraits);
                break;
            case DetailMapKind::Mask:
                launch(MaskTraits {});
                break;
            case DetailMapKind::Thickness:
                launch(thicknessTraits);
                break;
            case DetailMapKind::Texture:
                if (transfersNormalMap)
                    launch(textureNormalTraits);
                else
                    launch(textureTraits);
                break;
            case DetailMapKind::Position:
                launch(positionTraits);
                break;
            case DetailMapKind::Curvature:
                launch(curvatureTraits);
                break;
            }
            // The view is cut out by image row, while the context is told the row that uvRow gives
            // for it.
            const Surfaces::Surface view = output->view(
                column * tiling.tileWidth, row * tiling.tileHeight, tiling.tileWidth, tiling.tileHeight);
            context.tileBaked(view, column, tiling.uvRow(row), true);
        }
    }
    // Lets go of the tile maps and of the extra reference to the output before post-processing
    // starts.
    raytrace = RaytraceContext();

    // A cancelled bake returns the raw four-channel output, without dilation, conversion or
    // normalization.
    if (context.isCanceled())
        return output;

    // Soft saturation is passed along because its tanh values lie in (-1, 1) without the 0.5
    // offset that the other curvature branch adds.
    const NormalizationRange range = detailNormalizationRange(kind, parameterValue("MaximizeRange").toBool(),
        curvatureTraits.softSaturate != 0, reduced, distances, minOccluder, maxOccluder);
    step.setProgressStepEnd(1.f);

    const int dilation = int(dilationWidth);
    // Takes the dilation settings itself, so the branches that call it do not dilate separately.
    const auto toTangentSpace = [&] {
        convertToTangentSpace(low, context, uvSet, parameterValue("InvertGreen").toBool(),
            context.tangentSpacePerFragment(), dilationWidth, applyDiffusion, udimTile, output);
    };
    switch (kind) {
    case DetailMapKind::Height:
    case DetailMapKind::Thickness:
    case DetailMapKind::Curvature:
        // Dilation runs while the output still has four channels; the range is applied last, to
        // the single channel that is left.
        dilateAndDiffuse(dilation, applyDiffusion, output);
        toSingleChannel(output);
        normalizeDetailMap(range, *output);
        break;
    case DetailMapKind::Normal:
    case DetailMapKind::BentNormals:
        // Result type 0 keeps the normals as they were cast; other values bring them into the
        // tangent space of the low poly.
        if (parameterValue("ResultType").toInt() != 0)
            toTangentSpace();
        else
            dilateAndDiffuse(dilation, applyDiffusion, output);
        break;
    case DetailMapKind::Color:
    case DetailMapKind::Position:
        dilateAndDiffuse(dilation, applyDiffusion, output);
        break;
    case DetailMapKind::AmbientOcclusion:
        dilateAndDiffuse(dilation, applyDiffusion, output);
        toSingleChannel(output);
        break;
    case DetailMapKind::Mask:
        // A mask keeps its hard border: never dilated.
        toSingleChannel(output);
        break;
    case DetailMapKind::Texture:
        if (transfersNormalMap)
            toTangentSpace();
        else
            dilateAndDiffuse(dilation, applyDiffusion, output);
        break;
    }
    return output;
}

} // namespace Qvx::Baking
