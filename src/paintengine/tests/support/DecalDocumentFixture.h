#pragma once

// What the geometry-fill tests and benchmarks render through the front end: an OBJ scene of separate flat
// polygons whose positions are their UVs, and a document of one texture set whose one colour layer holds one
// decal action.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine::Test {

using DecalPolygon = std::vector<std::array<float, 2>>;

// One OBJ face per polygon, its corners at (u, v, 0) with texture coordinates (u, v).
inline std::string polygonsObj(const std::vector<DecalPolygon>& polygons)
{
    std::string v, vt, f;
    int n = 0;
    char line[96];
    for (const DecalPolygon& polygon : polygons) {
        f += "f";
        for (const auto& p : polygon) {
            std::snprintf(line, sizeof line, "v %.9g %.9g 0\n", double(p[0]), double(p[1]));
            v += line;
            std::snprintf(line, sizeof line, "vt %.9g %.9g\n", double(p[0]), double(p[1]));
            vt += line;
            ++n;
            f += " " + std::to_string(n) + "/" + std::to_string(n);
        }
        f += "\n";
    }
    return v + vt + f;
}

// The texture set (2^log2 square, on scene material `sceneMaterial`) with the channels given, one Normal colour
// layer at full opacity, its action stack holding `decal` (enabled, on every channel). Uids from `uid` on;
// `stackUid` gets the layer stack's.
inline std::unique_ptr<PaintData::DataMaterial> decalTextureSet(uint64_t& uid, uint64_t sceneMaterial, int log2,
    const std::vector<std::pair<PaintData::DataChannelType, PaintData::DataChannelFormat>>& channels,
    std::unique_ptr<PaintData::DataActionDecal> decal, uint64_t& stackUid)
{
    using namespace PaintData;
    TextureSetSkeleton set = textureSetSkeleton(uid, sceneMaterial, Int2(log2, log2), channels);
    stackUid = set.layers->uid;
    DataStackActions& actions = addPaintLayer(uid, *set.layers);
    decal->uid = uid++;
    decal->enabled = true;
    decal->channelTypes = ~0u;
    actions.items.pushBack(std::move(decal));
    return std::move(set.material);
}

// A UV click at `position` in colour `colour` with the granularity given, without duplicates.
inline std::unique_ptr<PaintData::DataDecalHitPunctual> uvClick(uint64_t uid, const std::array<float, 3>& colour,
    PaintData::DataDecalGranularity granularity, const std::array<float, 2>& position)
{
    using namespace PaintData;
    auto hit = std::make_unique<DataDecalHitPunctual>();
    hit->uid = uid;
    hit->color = Float3(colour[0], colour[1], colour[2]);
    hit->granularity = granularity;
    hit->viewType = DataViewType_2D;
    hit->projViewInvMatrix = Matrix4::Identity();
    hit->duplicateCount = 0;
    hit->duplicateMatrix = Matrix4::Identity();
    hit->position = Float2(position[0], position[1]);
    return hit;
}

} // namespace Qvx::PaintEngine::Test
