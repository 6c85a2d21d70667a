#pragma once

#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"

#include <Eigen/Core>
#include <boost/function.hpp>

namespace Qvx {

namespace OglUtils {
class OglContextData;
struct OglStates;
} // namespace OglUtils

namespace K7Renderer {

// May change an item's state set and may set `skip` to leave the item undrawn.
using StateHook = boost::function<void(OglUtils::OglStates& states, bool& skip)>;

// Draws buckets first .. last - 1 in that order: bucket 2 nearest first by view depth; buckets 3 (by distance to
// the box) and 6 (by view depth) farthest first in three sweeps (as stated, back faces without depth writes,
// front faces without depth writes); every other bucket in insertion order. The queues are not reordered.
void drawQueues(const RenderQueues& queues, int first, int last, const Camera& camera, const FrameDescription& frame,
    const FrameRenderParameters& passParameters, OglUtils::OglContextData& context, StateHook hook = StateHook());
// Bucket 2 only, nearest first, with the record (0, frameIndex, 0, 0, 16).
void drawNearToFar(const RenderQueues& queues, const Camera& camera, const FrameDescription& frame, int frameIndex,
    OglUtils::OglContextData& context);
// drawNearToFar with frame index 0, then bucket 3 farthest first by distance to the box, once, with the flag set.
void drawSortedQueues(
    const RenderQueues& queues, const Camera& camera, const FrameDescription& frame, OglUtils::OglContextData& context);

// The camera position of a view matrix: the translation of its inverse, divided by w.
Eigen::Vector3f cameraPosition(const Eigen::Matrix4f& view);
// Squared distance from the point to the item's bounds (0 inside); 0 for empty bounds.
float boxDistanceKey(const DrawItem& item, const Eigen::Vector3f& position);
// The viewing direction (minus the view matrix's third row) dotted with the centre of the bounds; 0 when empty.
float viewDepthKey(const DrawItem& item, const Eigen::Matrix4f& view);

} // namespace K7Renderer
} // namespace Qvx
