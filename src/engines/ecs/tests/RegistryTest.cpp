/*
 * Checks the registry's entity ids, component pools, views and tags, first with small fixed cases
 * and then with a long random run against a simple model. An id joins an index and a version;
 * destroying an entity frees its index for reuse under the next version, which is how old ids are
 * told from new ones. Pools keep their members in a dense order that removal changes by moving the
 * last member into the gap, and views expose that order backwards. Further tests check that type
 * indices agree across libraries and threads.
 */
#include "engines/ecs/src/Registry.h"

#include "engines/ecs/tests/libs/TypeIndexLibs.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

using namespace Qvx::ecs;

namespace {

struct Position
{
    float x = 0.f;
    float y = 0.f;
};
// The non-zero default lets a test tell a default-made component from a zeroed one.
struct Velocity
{
    int v = 7;
};
struct Name
{
    std::string text;
};
struct ActiveCameraTag
{
    int id = 0;
};

TEST(RegistryTest, DestroyedIndexIsReusedFirstWithTheNextVersion)
{
    Registry registry;
    const Entity a = registry.create();
    const Entity b = registry.create();
    const Entity c = registry.create();
    EXPECT_EQ(a, makeEntity(0, 0));
    EXPECT_EQ(b, makeEntity(1, 0));
    EXPECT_EQ(c, makeEntity(2, 0));

    registry.destroy(a);
    // Freed indices form a stack, so c's index 2, freed last, is handed out before a's index 0.
    registry.destroy(c);
    // Most recently freed first, then the one before it, then a new index.
    EXPECT_EQ(registry.create(), makeEntity(2, 1));
    EXPECT_EQ(registry.create(), makeEntity(0, 1));
    EXPECT_EQ(registry.create(), makeEntity(3, 0));
    // Three created, two destroyed and three created again leaves four.
    EXPECT_EQ(registry.alive(), 4u);
}

TEST(RegistryTest, VersionWrapsToZeroAfter4096Reuses)
{
    Registry registry;
    Entity entity = registry.create();
    for (int reuse = 1; reuse <= 4096; ++reuse) {
        registry.destroy(entity);
        entity = registry.create();
        ASSERT_EQ(entityIndex(entity), 0u);
        // Versions run from 0 to 4095: reuse 4095 gives version 4095 and reuse 4096 gives 0.
        ASSERT_EQ(entityVersion(entity), static_cast<Entity>(reuse % 4096));
    }
    // After a full round the id equals the first one handed out, so an id is told from later users
    // of its index only for fewer than 4096 reuses.
    EXPECT_EQ(entity, makeEntity(0, 0));
}

TEST(RegistryTest, StaleIdNeverReachesTheComponentsOfTheReuser)
{
    Registry registry;
    const Entity old = registry.create();
    registry.emplace<Position>(old, 1.f, 2.f);
    registry.destroy(old);
    EXPECT_FALSE(registry.valid(old));
    EXPECT_FALSE(registry.has<Position>(old)); // removed from every pool by destroy

    const Entity reused = registry.create();
    // The rest of the test depends on both ids sharing index 0; they differ only in version, 0
    // against 1.
    ASSERT_EQ(entityIndex(reused), entityIndex(old));
    registry.emplace<Position>(reused, 5.f, 6.f);

    EXPECT_FALSE(registry.valid(old));
    EXPECT_FALSE(registry.has<Position>(old));
    EXPECT_EQ(registry.try_get<Position>(old), nullptr);
    // With an id that is no longer live, try_get, has and remove report absence by their result,
    // while get and emplace throw, each its own exception type.
    EXPECT_THROW(registry.get<Position>(old), std::out_of_range);
    EXPECT_THROW(registry.emplace<Velocity>(old), std::invalid_argument);
    EXPECT_FALSE(registry.remove<Position>(old));
    registry.destroy(old); // ignored
    EXPECT_TRUE(registry.valid(reused));
    EXPECT_EQ(registry.get<Position>(reused).x, 5.f);
}

TEST(RegistryTest, FreedSlotsAndTheNullIdAreNeverValid)
{
    Registry registry;
    const Entity only = registry.create();
    registry.destroy(only);
    // The free slot stores the end of the free list and version 1: no id with index 0 is live now.
    for (Entity version = 0; version < 4096; ++version)
        EXPECT_FALSE(registry.valid(makeEntity(0, version)));
    EXPECT_FALSE(registry.valid(nullEntity));
}

TEST(RegistryTest, ComponentOperations)
{
    Registry registry;
    const Entity e = registry.create();
    EXPECT_EQ(registry.emplace<Velocity>(e).v, 7); // defaults
    // A second emplace of the same type is an error, unlike emplace_or_replace below. EXPECT_THROW
    // also accepts types derived from the one named, so std::invalid_argument would pass here too.
    EXPECT_THROW(registry.emplace<Velocity>(e), std::logic_error);
    // get returns a reference into the pool, so the assignment changes the stored component.
    registry.get<Velocity>(e).v = 3;
    EXPECT_EQ(registry.emplace_or_replace<Velocity>(e, 9).v, 9);
    // The entity has no Name yet, so this takes the adding path; the Velocity line above takes the
    // replacing one.
    EXPECT_EQ(registry.emplace_or_replace<Name>(e, std::string("n")).text, "n");
    EXPECT_TRUE(registry.has<Velocity>(e));
    EXPECT_FALSE(registry.has<Position>(e));
    EXPECT_TRUE(registry.remove<Velocity>(e));
    EXPECT_FALSE(registry.remove<Velocity>(e));
    EXPECT_FALSE(registry.has<Velocity>(e));
    EXPECT_EQ(registry.get<Name>(e).text, "n");
}

TEST(RegistryTest, ViewWalksTheSmallestPoolFromItsLastMember)
{
    Registry registry;
    std::vector<Entity> entities;
    for (int i = 0; i < 6; ++i)
        entities.push_back(registry.create());
    for (Entity e : entities)
        registry.emplace<Position>(e);
    // The Velocity pool is smaller and in another order: 4, 1, 5.
    registry.emplace<Velocity>(entities[4]);
    registry.emplace<Velocity>(entities[1]);
    registry.emplace<Velocity>(entities[5]);

    EXPECT_EQ((registry.view<Position, Velocity>().entities()),
        (std::vector<Entity> { entities[5], entities[1], entities[4] }));
    // The same result with the types swapped: pool size, not the order of the template arguments,
    // decides which pool is walked.
    EXPECT_EQ((registry.view<Velocity, Position>().entities()),
        (std::vector<Entity> { entities[5], entities[1], entities[4] }));

    // The Position pool goes from 0 1 2 3 4 5 to 0 5 2 3 4, which read backwards is 4 3 2 5 0.
    registry.remove<Position>(entities[1]); // entity 5 moves into position 1 of the Position pool
    EXPECT_EQ(registry.view<Position>().entities(),
        (std::vector<Entity> { entities[4], entities[3], entities[2], entities[5], entities[0] }));
    // Entity 1 is still in the smaller Velocity pool but has lost its Position, so the view skips
    // it.
    EXPECT_EQ((registry.view<Position, Velocity>().entities()), (std::vector<Entity> { entities[5], entities[4] }));

    // Removing the visited entity during the walk visits every other one once.
    std::vector<Entity> visited;
    // Walking from the back, the visited entity is the pool's last member, so removing it moves no
    // entity still to come. From the front, the last member would be moved into a place already
    // passed and be missed.
    registry.view<Position>().each([&](Entity e, Position&) {
        visited.push_back(e);
        registry.remove<Position>(e);
    });
    EXPECT_EQ(visited.size(), 5u);
    EXPECT_EQ(registry.view<Position>().entities().size(), 0u);
}

TEST(RegistryTest, TagsHaveOneValueAndAnOwner)
{
    Registry registry;
    const Entity a = registry.create();
    const Entity b = registry.create();
    EXPECT_FALSE(registry.hasTag<ActiveCameraTag>());
    registry.assignTag<ActiveCameraTag>(a, 4);
    EXPECT_EQ(registry.tagOwner<ActiveCameraTag>(), a);
    registry.assignTag<ActiveCameraTag>(b, 5); // replaces value and owner
    EXPECT_EQ(registry.tagOwner<ActiveCameraTag>(), b);
    EXPECT_EQ(registry.tryTag<ActiveCameraTag>()->id, 5);
    // Ownership moves as a whole: a keeps no trace of the tag once b has it.
    EXPECT_EQ(registry.tagsOwnedBy(a).size(), 0u);
    ASSERT_EQ(registry.tagsOwnedBy(b).size(), 1u);
    EXPECT_EQ(tagTypeNames().type(registry.tagsOwnedBy(b)[0]), &typeid(ActiveCameraTag));
    // Destroying the owner takes the tag with it, after which tagOwner gives the null id.
    registry.destroy(b);
    EXPECT_FALSE(registry.hasTag<ActiveCameraTag>());
    EXPECT_EQ(registry.tagOwner<ActiveCameraTag>(), nullEntity);
}

TEST(RegistryTest, TypeIndicesAreProcessWideAndNamedInTheirTables)
{
    // Library B's functions stand in the opposite order to A's. Equal results show that the
    // libraries share one table and one index per type.
    EXPECT_EQ(libraryAIndexOfA(), libraryBIndexOfA());
    EXPECT_EQ(libraryAIndexOfB(), libraryBIndexOfB());
    EXPECT_NE(libraryAIndexOfA(), libraryAIndexOfB());
    EXPECT_EQ(componentTypeIndex<TypeIndexProbeA>(), libraryAIndexOfA());
    // Const and reference are stripped before the lookup, so this spelling gets the index of the
    // plain type.
    EXPECT_EQ(componentTypeIndex<const TypeIndexProbeA&>(), libraryAIndexOfA());
    EXPECT_EQ(componentTypeNames().type(libraryAIndexOfA()), &typeid(TypeIndexProbeA));
    EXPECT_EQ(componentTypeNames().name(libraryAIndexOfB()), typeid(TypeIndexProbeB).name());
    EXPECT_EQ(&registeredComponentTypes(), &componentTypeNames());
    // An index far beyond the table gives an empty name instead of reading out of range.
    EXPECT_EQ(componentTypeNames().name(1u << 30), "");

    // A registry's pool at a type's index is that type's pool.
    Registry registry;
    registry.emplace<Name>(registry.create());
    const PoolBase* pool = registry.pool(componentTypeIndex<Name>());
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->size(), 1u);
}

// Each N makes a separate type that nothing else here uses, so its first use, and with it the
// registration, happens inside a thread.
template <int N> struct ConcurrentProbe
{
};

TEST(RegistryTest, ConcurrentFirstUsesGetDistinctIndicesMatchingTheirRecords)
{
    std::uint32_t indices[8] = {};
    std::vector<std::thread> threads;
    // Each thread writes its own array element, so the writes need no lock; the joins below make
    // them visible to the checks.
    threads.emplace_back([&] { indices[0] = componentTypeIndex<ConcurrentProbe<0>>(); });
    threads.emplace_back([&] { indices[1] = componentTypeIndex<ConcurrentProbe<1>>(); });
    threads.emplace_back([&] { indices[2] = componentTypeIndex<ConcurrentProbe<2>>(); });
    threads.emplace_back([&] { indices[3] = componentTypeIndex<ConcurrentProbe<3>>(); });
    threads.emplace_back([&] { indices[4] = componentTypeIndex<ConcurrentProbe<4>>(); });
    threads.emplace_back([&] { indices[5] = componentTypeIndex<ConcurrentProbe<5>>(); });
    threads.emplace_back([&] { indices[6] = componentTypeIndex<ConcurrentProbe<6>>(); });
    threads.emplace_back([&] { indices[7] = componentTypeIndex<ConcurrentProbe<7>>(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<std::uint32_t>(std::begin(indices), std::end(indices)).size(), 8u);
    // Distinct indices alone would not show that a type's record went to its own index, so some
    // are looked up again. The numbers themselves are not predictable, as other tests may have
    // taken indices before.
    EXPECT_EQ(componentTypeNames().type(indices[0]), &typeid(ConcurrentProbe<0>));
    EXPECT_EQ(componentTypeNames().type(indices[5]), &typeid(ConcurrentProbe<5>));
    EXPECT_EQ(componentTypeNames().type(indices[7]), &typeid(ConcurrentProbe<7>));
}

// A model of the registry: a free stack of (index, version) and per-type ordered member lists.
struct RegistryModel
{
    std::vector<Entity> slots; // live entity or, when freed, makeEntity(index, next version) flagged below
    // Must be read together with slots: destroying sets this flag and leaves the old id in its
    // slot, so an equal id there does not by itself mean the entity is live.
    std::vector<bool> freed;
    // Ids ready to hand out, already carrying their next version; the back is reused first.
    std::vector<Entity> freeStack;
    std::map<Entity, int> velocity; // entity -> value
    // Holds the same entities as the velocity map, in pool order. The two must change together, or
    // the expected view order goes wrong.
    std::vector<Entity> velocityDense;
    std::map<Entity, float> position;
    std::vector<Entity> positionDense;

    // Mirrors a pool's removal: taking 1 out of 4 1 5 leaves 4 5, and taking out the last member
    // just shortens the list. An absent entity changes nothing, which lets callers skip the check.
    static void swapRemove(std::vector<Entity>& dense, Entity e)
    {
        auto it = std::find(dense.begin(), dense.end(), e);
        if (it == dense.end())
            return;
        *it = dense.back();
        dense.pop_back();
    }
};

TEST(RegistryTest, RandomRunMatchesAModelStepByStep)
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(1234);
    Registry registry;
    RegistryModel model;
    std::vector<Entity> known; // every id ever handed out, stale ones included

    for (int step = 0; step < 20000; ++step) {
        // Of ten equally likely actions three create, one destroys, two set Velocity, two add
        // Position and one each removes Velocity or Position. Creation outweighs destruction, so
        // the registry grows while indices are still reused.
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        Entity pick = known.empty() ? nullEntity
                                    : known[std::uniform_int_distribution<std::size_t>(0, known.size() - 1)(random)];
        // The range check must come before the two lookups by index. A stale id fails on the flag
        // or, once its index is reused, on the comparison with the slot.
        const bool live = pick != nullEntity && entityIndex(pick) < model.slots.size()
            && !model.freed[entityIndex(pick)] && model.slots[entityIndex(pick)] == pick;
        // With nothing created yet pick is the null id; forcing a create here keeps it out of the
        // other branches.
        if (action <= 2 || known.empty()) {
            Entity expected;
            if (!model.freeStack.empty()) {
                expected = model.freeStack.back();
                model.freeStack.pop_back();
                model.slots[entityIndex(expected)] = expected;
                model.freed[entityIndex(expected)] = false;
            } else {
                expected = makeEntity(static_cast<Entity>(model.slots.size()), 0);
                model.slots.push_back(expected);
                model.freed.push_back(false);
            }
            ASSERT_EQ(registry.create(), expected) << "step " << step;
            known.push_back(expected);
        } else if (action == 3) {
            // Also called with stale ids, for which the model stays as it is: the registry must
            // ignore them.
            registry.destroy(pick);
            if (live) {
                model.freed[entityIndex(pick)] = true;
                model.freeStack.push_back(makeEntity(entityIndex(pick), entityVersion(pick) + 1));
                if (model.velocity.erase(pick))
                    RegistryModel::swapRemove(model.velocityDense, pick);
                if (model.position.erase(pick))
                    RegistryModel::swapRemove(model.positionDense, pick);
            }
        } else if (action <= 5) {
            // The step number makes values differ between writes, so a replacement that did not
            // happen shows up.
            const int value = step;
            if (!live) {
                ASSERT_THROW(registry.emplace_or_replace<Velocity>(pick, value), std::invalid_argument);
            } else {
                registry.emplace_or_replace<Velocity>(pick, value);
                // Replacing keeps the entity's place in the pool, so it is appended only when new.
                // The test must precede the assignment below, since operator[] inserts the key.
                if (!model.velocity.count(pick))
                    model.velocityDense.push_back(pick);
                model.velocity[pick] = value;
            }
        } else if (action <= 7) {
            // Plain emplace throws for a stale id or a component already present, so those picks
            // are skipped.
            if (live && !model.position.count(pick)) {
                registry.emplace<Position>(pick, float(step), 0.f);
                model.position[pick] = float(step);
                model.positionDense.push_back(pick);
            }
        } else if (action == 8) {
            // The model is updated inside the expectation, which evaluates its arguments once. For
            // a stale id the erase is skipped, and nothing is lost by that, since destroying
            // already erased its entry.
            EXPECT_EQ(registry.remove<Velocity>(pick), live && model.velocity.erase(pick) == 1);
            RegistryModel::swapRemove(model.velocityDense, pick);
        } else {
            EXPECT_EQ(registry.remove<Position>(pick), live && model.position.erase(pick) == 1);
            RegistryModel::swapRemove(model.positionDense, pick);
        }

        // Every known id: validity and components as the model says.
        if (step % 50 == 0 || step > 19900) {
            // Going through every known id is costly, so it is done every 50 steps and in each of
            // the last 99, from 19901 to 19999.
            for (Entity e : known) {
                const bool modelLive = !model.freed[entityIndex(e)] && model.slots[entityIndex(e)] == e;
                ASSERT_EQ(registry.valid(e), modelLive) << "step " << step;
                const Velocity* v = registry.try_get<Velocity>(e);
                ASSERT_EQ(v != nullptr, model.velocity.count(e) == 1) << "step " << step;
                if (v) {
                    // The assertion above has shown that the key exists, so operator[] does not
                    // insert one.
                    ASSERT_EQ(v->v, model.velocity[e]);
                }
                const Position* p = registry.try_get<Position>(e);
                ASSERT_EQ(p != nullptr, model.position.count(e) == 1);
                if (p) {
                    ASSERT_EQ(p->x, model.position[e]);
                }
            }
        }
        // The view order: the smaller pool's dense order reversed, filtered by the other.
        const std::vector<Entity>& smaller
            = model.velocityDense.size() <= model.positionDense.size() ? model.velocityDense : model.positionDense;
        // On equal sizes the choice above falls on Velocity, the first type of the view; the
        // registry must settle ties the same way for the orders to match.
        std::vector<Entity> expectedView;
        for (auto it = smaller.rbegin(); it != smaller.rend(); ++it) {
            if (model.velocity.count(*it) && model.position.count(*it))
                expectedView.push_back(*it);
        }
        // Compared at every step, so a wrong move inside a pool is caught close to the action that
        // caused it.
        ASSERT_EQ((registry.view<Velocity, Position>().entities()), expectedView) << "step " << step;
    }
}

} // namespace
