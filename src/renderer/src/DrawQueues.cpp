/*
 * Draws gathered items in the order and GL state their bucket calls for. The public draw functions
 * build a Drawer and walk the buckets, sorting a list of indices where depth matters. For one
 * item, draw settles states and program, drawOnce issues the GL calls and updateUniforms decides
 * whether the item's setter runs. A DrawState carries the bound program, the textures and the last
 * uniform key from item to item, and a new one starts with each bucket.
 */
#include "renderer/src/DrawQueues.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/TexturesBinder.h"

#include <Eigen/LU>
#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace Qvx {
namespace K7Renderer {

namespace {

// The per-bucket bookkeeping of the driver: the bound program, the texture units, and what the previous item's
// uniform setter saw.
struct DrawState
{
    std::optional<OglUtils::OglProgram::Binder> binder;
    TexturesBinder textures;
    uint64_t lastKey = 0;
    // The starting values lie outside what updateUniforms stores (face sign 1 or -1, flag 0 or 1),
    // so a first comparison counts as a change.
    int32_t lastFaceSign = INT_MAX;
    int32_t lastFlag = 2;

    ~DrawState()
    {
        textures.clear();
        binder.reset(); // glUseProgram(0)
    }
};

enum class Sweep
{
    None,
    ItsOwnState,
    BackFaces,
    FrontFaces,
};

// Holds references to the camera, frame, context and hook, so it must not outlive the call that
// builds it.
struct Drawer
{
    const Camera& camera;
    const FrameDescription& frame;
    OglUtils::OglContextData& context;
    RendererParameters parameters;
    const StateHook& hook;

    void draw(DrawState& state, const DrawItem& item, Sweep sweep) const;
    void drawOnce(DrawState& state, const DrawItem& item, OglUtils::OglStates& states) const;
    void updateUniforms(DrawState& state, const DrawItem& item, const OglUtils::OglStates& states) const;
};

void Drawer::draw(DrawState& state, const DrawItem& item, Sweep sweep) const
{
    // The state set starts fresh for each item and is written in layers: viewport, the item's own
    // states, the hook, then the sweep. A later layer overrides an earlier one, so the sweep's
    // culling and depth settings win.
    OglUtils::OglStates states;
    frame.applyViewport(camera, states);
    if (item.setStates)
        item.setStates(&states);
    bool skip = false;
    if (hook)
        hook(states, skip);
    // The face sweeps redraw what the depth test lets through. An item drawn without the depth test (an overlay)
    // would be blended again in full, so it is drawn in its own sweep only.
    if ((sweep == Sweep::BackFaces || sweep == Sweep::FrontFaces) && !states.has(OglUtils::OglStates::DepthTest))
        skip = true;
    switch (skip ? Sweep::None : sweep) {
    case Sweep::BackFaces:
        if (states.has(OglUtils::OglStates::CullFace)) {
            skip = true;
            break;
        }
        // With culling switched on here, drawOnce takes its single-draw path; a two-sided item
        // would otherwise be issued twice in this sweep.
        states.set(OglUtils::OglStates::CullFace, true);
        states.cullFace = GL_FRONT;
        states.depthMask = false;
        states.depthFunc = GL_LESS;
        break;
    case Sweep::FrontFaces:
        states.set(OglUtils::OglStates::CullFace, true);
        states.cullFace = GL_BACK;
        states.depthMask = false;
        states.depthFunc = GL_LESS;
        break;
    case Sweep::None:
    case Sweep::ItsOwnState:
        break;
    }
    if (!skip && item.program) {
        if (!state.binder || state.binder->program().id() != item.program->id()) {
            // The old binder must end before the new one binds, as its end calls glUseProgram(0)
            // and would unbind the new program.
            state.binder.reset();
            state.binder.emplace(*item.program);
        }
        const OglUtils::OglVertexAttribBinder::Locations& locations = item.program->attributeLocations();
        if (const auto* const* mesh = std::get_if<const OglUtils::OglMesh*>(&item.geometry); mesh && *mesh) {
            OglUtils::OglMesh::Binder geometry(**mesh, locations);
            drawOnce(state, item, states);
        } else if (const auto* buffer = std::get<const OglUtils::VertexBuffer*>(item.geometry)) {
            OglUtils::OglVertexAttribBinder geometry(*buffer, locations);
            drawOnce(state, item, states);
        } else if (std::holds_alternative<const OglUtils::VertexBuffer*>(item.geometry)) {
            // No buffer: the program makes its vertices (a full-screen triangle from gl_VertexID).
            drawOnce(state, item, states);
        }
    }
    state.lastKey = item.uniformKey;
}

void Drawer::drawOnce(DrawState& state, const DrawItem& item, OglUtils::OglStates& states) const
{
    auto issue = [&] {
        updateUniforms(state, item, states);
        context.setStates(states);
        const auto* const* mesh = std::get_if<const OglUtils::OglMesh*>(&item.geometry);
        if (mesh && *mesh) {
            const GLsizei count = GLsizei(item.useCount ? uint32_t(item.count) : (*mesh)->indexCount());
            glDrawElements(GLenum(item.primitive), count, GL_UNSIGNED_INT, nullptr);
        } else {
            const auto* buffer = std::get<const OglUtils::VertexBuffer*>(item.geometry);
            // Without a buffer there is no vertex count to ask for, so item.count is used even
            // when useCount is false; a full-screen triangle needs a count of 3.
            const GLsizei count = GLsizei(item.useCount || !buffer ? uint32_t(item.count)
                    : buffer                                       ? buffer->vertexCount()
                                                                   : 0u);
            glDrawArrays(GLenum(item.primitive), 0, count);
        }
    };
    // A two-sided item is issued twice, front faces and then back faces, so its setter can see
    // face sign 1 and then -1. With a repeated key the second issue has just the face-sign bit,
    // which bit 0 of the refresh mask matches. With a new key both issues have every bit, since
    // lastKey changes only after drawOnce returns.
    if (!states.has(OglUtils::OglStates::CullFace) && (item.refreshMask & 1u) != 0) {
        states.set(OglUtils::OglStates::CullFace, true);
        states.cullFace = GL_BACK;
        issue();
        states.cullFace = GL_FRONT;
        issue();
        return;
    }
    issue();
}

void Drawer::updateUniforms(DrawState& state, const DrawItem& item, const OglUtils::OglStates& states) const
{
    if (!item.setUniforms)
        return;
    const int32_t faceSign = states.cullFace == GL_FRONT ? -1 : 1;
    const int32_t flag = parameters.flag ? 0 : 1;
    uint32_t changes = 0;
    // Key 0 counts as new each time. For two drawn items with key 7 and mask 4, the first has
    // every change bit and its setter runs; the second can have only bits 1 and 2, which mask 4
    // rejects, so the uniforms already set stay in use.
    if (item.uniformKey != 0 && item.uniformKey == state.lastKey) {
        if (state.lastFlag != flag)
            changes |= RendererParameters::FlagChanged;
        if (state.lastFaceSign != faceSign)
            changes |= RendererParameters::FaceSignChanged;
    } else {
        changes = RendererParameters::Everything;
        state.textures.clear();
    }
    if ((changes & item.refreshMask) != 0) {
        RendererParameters current = parameters;
        current.faceSign = faceSign;
        current.changes = changes;
        item.setUniforms(*state.binder, state.textures, current);
    }
    state.lastFlag = flag;
    state.lastFaceSign = faceSign;
}

// The order of a bucket by a key, largest first, equal keys in bucket order. Kept between calls so a steady
// frame sorts without allocating; the driver runs on one GL thread.
using Order = std::vector<std::pair<float, uint32_t>>;

// Breaking ties by index leaves std::sort, which is not stable, a single possible result, so equal
// keys do not swap places between frames.
template <typename Key> const Order& sortedOrder(const std::vector<DrawItem>& bucket, Order& order, Key key)
{
    order.clear();
    for (size_t i = 0; i < bucket.size(); ++i)
        order.emplace_back(key(bucket[i]), uint32_t(i));
    std::sort(order.begin(), order.end(),
        [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    return order;
}

// The next sort on this thread overwrites the list, so a caller must finish with it first.
Order& scratchOrder()
{
    static thread_local Order order;
    return order;
}

void drawBucket(const Drawer& drawer, const std::vector<DrawItem>& bucket, int index)
{
    DrawState state;
    if (bucket.empty())
        return;
    Order& order = scratchOrder();
    // Walking the list backwards gives nearest first: depths 5, 2 and 9 sort to 9, 5, 2 and are
    // drawn as 2, 5, 9. Equal depths come out last inserted first.
    if (index == 2) {
        sortedOrder(bucket, order, [&](const DrawItem& item) { return viewDepthKey(item, drawer.camera.view); });
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            drawer.draw(state, bucket[it->second], Sweep::None);
        return;
    }
    if (index == 3 || index == 6) {
        if (index == 3) {
            const Eigen::Vector3f position = cameraPosition(drawer.camera.view);
            sortedOrder(bucket, order, [&](const DrawItem& item) { return boxDistanceKey(item, position); });
        } else {
            sortedOrder(bucket, order, [&](const DrawItem& item) { return viewDepthKey(item, drawer.camera.view); });
        }
        // The sweep is the outer loop, so the whole bucket is drawn in its own state before the
        // first back-face redraw, and back faces come before front faces.
        for (Sweep sweep : { Sweep::ItsOwnState, Sweep::BackFaces, Sweep::FrontFaces })
            for (const auto& entry : order)
                drawer.draw(state, bucket[entry.second], sweep);
        return;
    }
    for (const DrawItem& item : bucket)
        drawer.draw(state, item, Sweep::None);
}

} // namespace

Eigen::Vector3f cameraPosition(const Eigen::Matrix4f& view)
{
    const Eigen::Vector4f column = view.inverse().col(3);
    return column.head<3>() / column.w();
}

float boxDistanceKey(const DrawItem& item, const Eigen::Vector3f& position)
{
    if (item.bounds.isEmpty())
        return 0.f;
    // Adds the squared overshoot per axis. For a box from -1 to 1 on each axis and the point (3,
    // 0, -2) that is 4 + 0 + 1 = 5. A square root would not change the order.
    float key = 0.f;
    for (int axis = 0; axis < 3; ++axis) {
        const float p = position[axis];
        const float low = item.bounds.min()[axis];
        const float high = item.bounds.max()[axis];
        if (p < low)
            key += (low - p) * (low - p);
        else if (p > high)
            key += (p - high) * (p - high);
    }
    return key;
}

float viewDepthKey(const DrawItem& item, const Eigen::Matrix4f& view)
{
    if (item.bounds.isEmpty())
        return 0.f;
    // The camera's own offset is left out, as it would shift each key equally. With an identity
    // view the direction is (0, 0, -1), so a centre at z = -5 gives 5 and one at z = -2 gives 2.
    const Eigen::Vector3f direction = -view.block<1, 3>(2, 0).transpose();
    return direction.dot(item.bounds.center());
}

void drawQueues(const RenderQueues& queues, int first, int last, const Camera& camera, const FrameDescription& frame,
    const FrameRenderParameters& passParameters, OglUtils::OglContextData& context, StateHook hook)
{
    const Drawer drawer { camera, frame, context, RendererParameters { &frame, &camera, &passParameters, 0, false, 0 },
        hook };
    // The range is clamped to the existing buckets: -2 to 20 draws buckets 0 to 7, and first >=
    // last draws nothing.
    for (int i = std::max(first, 0); i < std::min(last, RenderQueues::kBucketCount); ++i)
        drawBucket(drawer, queues.buckets[size_t(i)], i);
}

void drawNearToFar(const RenderQueues& queues, const Camera& camera, const FrameDescription& frame, int frameIndex,
    OglUtils::OglContextData& context)
{
    FrameRenderParameters passParameters;
    passParameters.frameIndex = frameIndex;
    const StateHook none;
    const Drawer drawer { camera, frame, context, RendererParameters { &frame, &camera, &passParameters, 0, false, 0 },
        none };
    drawBucket(drawer, queues.buckets[2], 2);
}

void drawSortedQueues(
    const RenderQueues& queues, const Camera& camera, const FrameDescription& frame, OglUtils::OglContextData& context)
{
    drawNearToFar(queues, camera, frame, 0, context);
    const std::vector<DrawItem>& bucket = queues.buckets[3];
    if (bucket.empty())
        return;
    // The setters of this technique read the default record (the pass gives no other).
    const FrameRenderParameters passParameters;
    const StateHook none;
    const Drawer drawer { camera, frame, context, RendererParameters { &frame, &camera, &passParameters, 0, true, 0 },
        none };
    // A new state makes the first item's change bits complete, so nothing set while the flag was
    // false is reused.
    DrawState state;
    const Eigen::Vector3f position = cameraPosition(camera.view);
    Order& order = scratchOrder();
    sortedOrder(bucket, order, [&](const DrawItem& item) { return boxDistanceKey(item, position); });
    for (const auto& entry : order)
        drawer.draw(state, bucket[entry.second], Sweep::None);
}

} // namespace K7Renderer
} // namespace Qvx
