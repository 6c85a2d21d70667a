// The viewport events on a world's dispatcher: subscriptions that end with their connection, one delivery per
// pair, no allocation per trigger, and the kind and layer tests by which listeners pick their frames.
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Events.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/World.h"

#include <gtest/gtest.h>
#include <vector>

// Counts the allocations of the thread that asks, whatever allocates (operator new, containers, C code): the
// program's own malloc forwards to glibc's, so memory is shared with free() as usual.
#if !defined(__SANITIZE_ADDRESS__)
#define LIMNEX_COUNT_ALLOCATIONS 1
namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
} // namespace
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* malloc(std::size_t size) noexcept
{
    if (t_counting)
        ++t_allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept
{
    if (t_counting)
        ++t_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) noexcept
{
    if (t_counting)
        ++t_allocations;
    return __libc_realloc(pointer, size);
}
}
#endif

using namespace Qvx;
using Qvx::ecs::EventConnection;
using Qvx::ecs::World;

namespace {

struct Listener
{
    void onRedraw(const RedrawEvent& event) { redraws.push_back(event.viewerKind); }
    void onOtherRedraw(const RedrawEvent& event) { otherRedraws.push_back(event.viewerKind); }
    void onEdition(const EditionStateChanged& event) { scenes.push_back(event.scene); }
    void onSettings(const DuplicationSettingsChanged& event) { settings.push_back(event.settings); }

    std::vector<std::int32_t> redraws;
    std::vector<std::int32_t> otherRedraws;
    std::vector<const ResourceScene*> scenes;
    std::vector<Object> settings;
};

template <auto Handler, typename Event = RedrawEvent> EventConnection subscribe(World& world, Listener* listener)
{
    return EventConnection::connect<Event, Handler>(world.dispatcher, listener);
}

TEST(ViewportEvents, ConnectionsDeliverOnceAndEndWithTheirConnection)
{
    World world;
    Listener listener;

    // The same member twice: one delivery per event.
    EventConnection first = subscribe<&Listener::onRedraw>(world, &listener);
    EventConnection second = subscribe<&Listener::onRedraw>(world, &listener);
    world.dispatcher.trigger<RedrawEvent>(2);
    EXPECT_EQ(listener.redraws, std::vector<std::int32_t> { 2 });

    // Moving a connection of another member over one ends the old subscription and keeps the new one.
    first = subscribe<&Listener::onOtherRedraw>(world, &listener);
    second = EventConnection();
    EXPECT_FALSE(second.connected());
    world.dispatcher.trigger<RedrawEvent>(1);
    EXPECT_EQ(listener.redraws, std::vector<std::int32_t> { 2 });
    EXPECT_EQ(listener.otherRedraws, std::vector<std::int32_t> { 1 });

    // Subscribing a member again over its own connection keeps it subscribed, once.
    first = subscribe<&Listener::onOtherRedraw>(world, &listener);
    EXPECT_TRUE(first.connected());
    world.dispatcher.trigger<RedrawEvent>(2);
    EXPECT_EQ(listener.otherRedraws, (std::vector<std::int32_t> { 1, 2 }));

    // Empty connections end nothing, moved-from ones neither.
    {
        EventConnection empty;
        EventConnection movedFrom = subscribe<&Listener::onRedraw>(world, &listener);
        EventConnection holder = std::move(movedFrom);
        EXPECT_FALSE(movedFrom.connected());
        EXPECT_EQ(movedFrom.dispatcher(), nullptr);
        EXPECT_EQ(holder.dispatcher(), &world.dispatcher);
        world.dispatcher.trigger<RedrawEvent>(1);
    }
    EXPECT_EQ(listener.redraws, (std::vector<std::int32_t> { 2, 1 }));
    world.dispatcher.trigger<RedrawEvent>(2);
    EXPECT_EQ(listener.redraws, (std::vector<std::int32_t> { 2, 1 }));
    EXPECT_EQ(listener.otherRedraws, (std::vector<std::int32_t> { 1, 2, 1, 2 }));
    first = EventConnection();
    world.dispatcher.trigger<RedrawEvent>(2);
    EXPECT_EQ(listener.otherRedraws, (std::vector<std::int32_t> { 1, 2, 1, 2 }));
    EXPECT_TRUE(world.dispatcher.signal<RedrawEvent>().empty());
}

TEST(ViewportEvents, EditionAndSettingsEventsCarryTheirValues)
{
    World world;
    Listener listener;
    const EventConnection edition = subscribe<&Listener::onEdition, EditionStateChanged>(world, &listener);
    const EventConnection settings = subscribe<&Listener::onSettings, DuplicationSettingsChanged>(world, &listener);

    const auto* scene = reinterpret_cast<const ResourceScene*>(&listener); // never read through
    world.dispatcher.trigger<EditionStateChanged>(scene);
    world.dispatcher.trigger<EditionStateChanged>();
    EXPECT_EQ(listener.scenes, (std::vector<const ResourceScene*> { scene, nullptr }));

    world.dispatcher.trigger<DuplicationSettingsChanged>();
    ASSERT_EQ(listener.settings.size(), 1u);
    EXPECT_TRUE(listener.settings[0].isNull());

    // The Qvx names are the ecs events.
    static_assert(std::is_same_v<Qvx::RedrawEvent, ecs::RedrawEvent>);
    static_assert(std::is_same_v<Qvx::ViewerAboutToDrawEvent, ecs::ViewerAboutToDrawEvent>);
    static_assert(std::is_same_v<Qvx::EditionStateChanged, ecs::EditionStateChanged>);
    static_assert(std::is_same_v<Qvx::DuplicationSettingsChanged, ecs::DuplicationSettingsChanged>);
}

#if defined(LIMNEX_COUNT_ALLOCATIONS)
TEST(ViewportEvents, TriggeringAllocatesNothingOnceTheSignalExists)
{
    World world;
    Listener listener;
    const EventConnection redraw = subscribe<&Listener::onRedraw>(world, &listener);
    const EventConnection edition = subscribe<&Listener::onEdition, EditionStateChanged>(world, &listener);
    ecs::ScopedEntity camera(world);
    K7Renderer::setupCamera3D(camera, ecs::Viewer3D | ecs::Scene3D);
    listener.redraws.reserve(8);
    listener.scenes.reserve(8);
    // A type nobody listens to: its signal is made by the first trigger.
    world.dispatcher.trigger<ViewerAboutToDrawEvent>();

    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 4; ++i) {
        world.dispatcher.trigger<RedrawEvent>(2);
        world.dispatcher.trigger<EditionStateChanged>(nullptr);
        world.dispatcher.trigger<ViewerAboutToDrawEvent>(
            2, ecs::EntityRef { &world, camera.entity() }, QPoint(3, 4), true, true);
        world.dispatcher.publish(RedrawEvent { 1 });
    }
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
    EXPECT_EQ(listener.redraws.size(), 8u);

    // The counter does count: one vector growth.
    t_counting = true;
    std::vector<int> grown(4);
    t_counting = false;
    EXPECT_EQ(t_allocations, 1);
}
#endif

// A gizmo that serves one viewer kind and one layer of its cameras, as the manipulators do.
struct Gizmo
{
    Gizmo(World& world, bool threeD)
        : threeD(threeD)
        , connection(EventConnection::connect<ViewerAboutToDrawEvent, &Gizmo::onAboutToDraw>(world.dispatcher, this))
    {
    }
    void onAboutToDraw(const ViewerAboutToDrawEvent& event)
    {
        ++seen;
        if ((event.viewerKind == ecs::ViewerKind3D) != threeD)
            return;
        if (!(event.cameraLayers() & (threeD ? ecs::Scene3D : ecs::Scene2D)))
            return;
        kept.push_back(event.camera);
    }
    bool threeD;
    int seen = 0;
    std::vector<ecs::EntityRef> kept;
    EventConnection connection;
};

TEST(ViewportEvents, EachGizmoTakesOneOfTheFourFramesOfTwoViewers)
{
    World world;
    // The cameras of the 3D view (scene 6, interface 18) and of the texture view (scene 9, interface 33).
    ecs::ScopedEntity scene3D(world), interface3D(world), scene2D(world), interface2D(world);
    K7Renderer::setupCamera3D(scene3D, ecs::Viewer3D | ecs::Scene3D);
    K7Renderer::setupCamera3D(interface3D, ecs::Viewer3D | ecs::Overlay3D);
    K7Renderer::setupCamera2D(scene2D, ecs::Viewer2D | ecs::Scene2D);
    K7Renderer::setupCamera2D(interface2D, ecs::Viewer2D | ecs::Overlay2D);
    ecs::ScopedEntity noMask(world);

    Gizmo gizmo3D(world, true), gizmo2D(world, false);
    const struct
    {
        std::int32_t kind;
        ecs::ScopedEntity* camera;
        std::uint32_t layers;
    } frames[] = {
        { ecs::ViewerKind3D, &scene3D, 6 },
        { ecs::ViewerKind3D, &interface3D, 18 },
        { ecs::ViewerKind2D, &scene2D, 9 },
        { ecs::ViewerKind2D, &interface2D, 33 },
    };
    for (const auto& frame : frames) {
        const ViewerAboutToDrawEvent event { frame.kind, { &world, frame.camera->entity() }, QPoint(), true, false };
        EXPECT_EQ(event.cameraLayers(), frame.layers);
        world.dispatcher.publish(event);
    }
    EXPECT_EQ(gizmo3D.seen, 4);
    EXPECT_EQ(gizmo2D.seen, 4);
    EXPECT_EQ(gizmo3D.kept, (std::vector<ecs::EntityRef> { { &world, scene3D.entity() } }));
    EXPECT_EQ(gizmo2D.kept, (std::vector<ecs::EntityRef> { { &world, scene2D.entity() } }));

    // A camera without a mask, or gone, is on no layer.
    ViewerAboutToDrawEvent event;
    event.camera = { &world, noMask.entity() };
    EXPECT_EQ(event.cameraLayers(), 0u);
    noMask.reset();
    EXPECT_EQ(event.cameraLayers(), 0u);
    EXPECT_EQ(ViewerAboutToDrawEvent().cameraLayers(), 0u);
}

} // namespace
