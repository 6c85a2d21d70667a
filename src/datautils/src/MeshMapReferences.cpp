/*
 * Rewrites bitmap URLs under an object tree, one mesh-map usage at a time, through a DataModifier.
 * Moving layers into and out of a texture set uses the same loop with the URL sources swapped: one
 * side gives the alias, the other the texture set's own map.
 */
#include "datautils/src/MeshMapReferences.h"

#include "datautils/src/DataBitmapUpdateVisitor.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MaterialPresenter.h"

namespace Qvx {

void replaceLayerMeshMapUrls(
    const Object& object, DataModifier* modifier, const MeshMapUrlFunction& from, const MeshMapUrlFunction& to)
{
    DataModifier immediate(nullptr);
    DataModifier& edit = modifier ? *modifier : immediate;
    // The cast relies on the usages being numbered 0 to 6 without gaps.
    for (int value = 0; value < meshMapUsageCount; ++value) {
        const auto usage = static_cast<MeshMapUsage>(value);
        const QString newUrl = to(usage);
        const QString oldUrl = from(usage);
        // A texture set without a map of the usage answers its alias: nothing to rewrite.
        if (newUrl == oldUrl)
            continue;
        // Each usage whose URL changes costs one visit of the tree, so at most seven. A later
        // visit sees the URLs written by the earlier ones.
        DataBitmapUpdateVisitor visitor(oldUrl, newUrl, &edit);
        object.accept(visitor);
    }
}

void updateLayerMeshMaps(const Object& layer, const Object& material, DataModifier* modifier)
{
    const MaterialPresenter receiving(material);
    replaceLayerMeshMapUrls(
        layer, modifier, &meshMapAliasUrl, [&](const MeshMapUsage& usage) { return receiving.meshMapUrl(usage); });
}

void aliasLayerMeshMaps(const Object& layer, const Object& material, DataModifier* modifier)
{
    const MaterialPresenter leaving(material);
    replaceLayerMeshMapUrls(
        layer, modifier, [&](const MeshMapUsage& usage) { return leaving.meshMapUrl(usage); }, &meshMapAliasUrl);
}

} // namespace Qvx
