#pragma once

// The ten detail map bakers (high-poly detail transferred onto the low-poly UV layout) in one class whose kind
// selects the identifier, the texts and the parameter class. Factories make them (DetailMapBakerFactory.h).
// The texts are built once per process, at first use, from any thread.

#include "baking/src/AbstractMapBaker.h"

#include <cstdint>
#include <string>

namespace Qvx::Baking {

class AbstractBakingContext;
class Scene;

// The values are a contract: other code switches on them.
enum class DetailMapKind : std::int32_t
{
    Height = 0,
    Normal = 1,
    Color = 2,
    AmbientOcclusion = 3,
    BentNormals = 4,
    Mask = 5,
    Thickness = 6,
    Texture = 7,
    Position = 8,
    Curvature = 9,
};

class DetailMapBaker : public AbstractMapBaker
{
    Q_OBJECT

public:
    explicit DetailMapBaker(std::int32_t kind = std::int32_t(DetailMapKind::Normal));

    std::int32_t kind() const;
    void setKind(std::int32_t kind);

    QString identifier() const override;
    QString label() const override;
    QString description() const override;
    // OpenGL 3.3 on the current context first, then SSE3; the reasons are "REQUIRED_EXTENSIONS_MISSING:\n"
    // followed by "GL_VERSION_3_3 " and "REQUIRED_SSE3_MISSING\n".
    bool checkRequirements(QString* reason) const override;
    QSharedPointer<BakerProperties> createProperties() const override;
    // The kind's map of the high-poly scene (seen through the cage when there is one) in the low-poly scene's UV
    // layout, finished by the kind's post-processing (a cancelled bake returns the raw RGBA 32-bit float map).
    // Throws std::exception subclasses; the bake manager reports them. On the caller's thread with its GL context
    // current; one detail bake at a time per process.
    virtual QSharedPointer<Surfaces::Surface> bake(AbstractBakingContext& context, const Scene* lowPoly,
        const Scene* highPoly, const Scene* cage, const QSize& outputSize, int uvSet, unsigned int dilationWidth,
        bool applyDiffusion);
    // The high-poly attributes the meshes must keep when loaded: 1 | 2 normals, 4 | 8 tangents and bitangents, 16
    // texture coordinates, 32 vertex colours.
    std::uint32_t requiredHighPolyAttributes() const;
    // The plain, untranslated name ("Height from mesh"); empty for a kind outside the table.
    virtual std::string secondaryName() const;

    // Where checkRequirements reads the processor features (the bits of Qvx::cpuFeatures); null restores
    // Qvx::cpuFeatures. For tests.
    static void setCpuFeatureSource(std::uint32_t (*source)());

private:
    std::int32_t kind_;
};

} // namespace Qvx::Baking
