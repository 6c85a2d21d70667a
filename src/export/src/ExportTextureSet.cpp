/*
 * Gathers what the export passes need from a material: its blending settings are read at once,
 * while its mesh maps are looked up later through stored functions and replaced by default
 * textures when they are missing.
 */
#include "export/src/ExportTextureSet.h"

#include "data/src/DataContext.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "resources/src/ResourceImage.h"

namespace Qvx {

ExportTextureSet ExportTextureSet::fromMaterial(const Object& material, const QSize& sizeLog2)
{
    ExportTextureSet set;
    set.sizeLog2 = sizeLog2;
    const MaterialPresenter presenter(material);
    set.aoBlending = presenter.additionalAmbientOcclusionMapBlending();
    set.normalBlending = presenter.additionalNormalMapBlending();
    if (material.isValid() && material.context())
        set.normalMapSyscoord = DocumentPresenter(material.context()->root()).normalMapSyscoord();
    // Both functions hold their own copy of the presenter, so they do not depend on this call's
    // locals. This one only tests that a resource is assigned; meshMap can still return null for
    // it, for instance when it is not an image.
    set.hasMeshMap = [presenter](MeshMapUsage usage) { return presenter.meshMapResource(usage) != nullptr; };
    set.meshMap = [presenter](MeshMapUsage usage, int width, int height) {
        auto* image = dynamic_cast<ResourceImage*>(presenter.meshMapResource(usage));
        return image ? OGLHelpers::resourceTexture(image, width, height) : OGLHelpers::SharedTexture();
    };
    return set;
}

int meshMapFallback(int usage)
{
    switch (usage) {
    case MeshMapUsage_AmbientOcclusion:
        return 1;
    case MeshMapUsage_Curvature:
    case MeshMapUsage_Position:
        return 4;
    case MeshMapUsage_NormalWorldSpace:
    case MeshMapUsage_Normal:
        return 0;
    default:
        return 2;
    }
}

OGLHelpers::SharedTexture meshMapTexture(const ExportTextureSet& set, MeshMapUsage usage, int width, int height)
{
    OGLHelpers::SharedTexture texture = set.meshMap ? set.meshMap(usage, width, height) : OGLHelpers::SharedTexture();
    // A texture object with id 0 counts as missing too. The default texture ignores the requested
    // width and height.
    if (texture && texture->id() != 0)
        return texture;
    return OGLHelpers::defaultTexture(meshMapFallback(usage));
}

} // namespace Qvx
