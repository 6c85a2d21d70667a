// The instance-layer dependency analysis: the cases that define it, and random documents checked against an
// independent analysis with networkx.

#include "paintdata/src/InstancesInfo.h"

#include "LayerDocument.h"
#include "OracleProcess.h"

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace GraphTest {

using Status = InstancesInfo::InstanceStatus;

// Collects addresses in the order the callback reports them, so an equality check on the result
// also pins that order. `source` need not still be in the document: a removed layer can be asked
// about too.
std::vector<const DataLayerInstance*> instancesOf(const InstancesInfo& info, const DataLayerBase& source)
{
    std::vector<const DataLayerInstance*> found;
    info.forEachInstanceOf(source, [&](const DataLayerInstance& i) { found.push_back(&i); });
    return found;
}

// Lists just the sources for which a layer was found. A uid that matches no layer still counts in
// sourceCount() but adds nothing here, which is why the tests check the two separately.
std::vector<const DataLayerBase*> sourcesOf(const InstancesInfo& info)
{
    std::vector<const DataLayerBase*> found;
    info.forEachSource([&](const DataLayerBase& l) { found.push_back(&l); });
    return found;
}

using CycleStep = std::pair<const DataLayerBase*, const DataLayerBase*>;

// Each step pairs an instance with the source it names, starting at the queried instance. The next
// step's instance is that source itself or lies inside it, and the last source leads back to the
// start.
std::vector<CycleStep> cycleOf(const InstancesInfo& info, const DataLayerInstance& instance)
{
    std::vector<CycleStep> steps;
    info.forEachInstanceInCycle(
        instance, [&](const DataLayerInstance& i, const DataLayerBase& s) { steps.emplace_back(&i, &s); });
    return steps;
}

// Goes from uid to index to graph node, so the instance must belong to the analysed document. The
// id is -1 for an instance outside any cycle.
int32_t cycleId(const InstancesInfo& info, const DataLayerInstance& instance)
{
    const auto& graph = info.callGraph();
    return graph.instances[graph.instanceIndex.at(instance.uid)].cycle;
}

TEST(InstancesInfo, DocumentWithoutInstancesKeepsAnEmptyAnalysis)
{
    LayerDocument d;
    DataStackLayers& list = d.addStack();
    DataLayerGroup& folder = d.group(list);
    d.color(*folder.subStack);
    const DataLayerInstance stray; // never part of the document

    InstancesInfo info;
    // A fresh analysis has signature 0, and so does a document without instances, so there is
    // nothing to rebuild and update() reports false.
    EXPECT_FALSE(info.update(*d.document));
    EXPECT_EQ(info.signature(), 0u);
    EXPECT_EQ(computeInstancesSignature(*d.document), 0u);
    EXPECT_EQ(info.instanceCount(), 0u);
    // An instance the analysis has not met reads as Valid, not Broken, so Valid alone does not
    // prove that it was analysed.
    EXPECT_EQ(info.instanceStatus(stray), Status::Valid);
    EXPECT_FALSE(info.isSource(folder));
    bool called = false;
    info.forEachInstance([&](const DataLayerInstance&) { called = true; });
    info.forEachInstanceInCycle(stray, [&](const DataLayerInstance&, const DataLayerBase&) { called = true; });
    EXPECT_FALSE(called);
}

TEST(InstancesInfo, SourceFoundThenDeletedBecomesBroken)
{
    LayerDocument d;
    DataStackLayers& list = d.addStack();
    DataLayerColor& paint = d.color(list);
    DataLayerInstance& instance = d.instance(d.addStack(), paint.uid);

    InstancesInfo info(*d.document);
    const uint64_t before = info.signature();
    // 0 stands for a document without instances, so a single instance must already move the
    // signature away from it.
    EXPECT_NE(before, 0u);
    EXPECT_EQ(info.instanceCount(), 1u);
    EXPECT_EQ(info.sourceCount(), 1u);
    EXPECT_EQ(info.instanceStatus(instance), Status::Valid);
    EXPECT_TRUE(info.isSource(paint));
    EXPECT_EQ(instancesOf(info, paint), std::vector<const DataLayerInstance*> { &instance });
    EXPECT_EQ(sourcesOf(info), std::vector<const DataLayerBase*> { &paint });
    EXPECT_FALSE(info.update(*d.document));

    // release() hands the layer over instead of destroying it, so its address and uid can still be
    // queried after it has left the document.
    const std::unique_ptr<DataLayerBase> removed = list.items.release(0);
    EXPECT_TRUE(info.update(*d.document));
    EXPECT_NE(info.signature(), before);
    // The instance keeps naming the uid, so the source entry stays and can be queried through the
    // detached layer. What the entry has lost is its layer, hence the Broken status and the empty
    // source list.
    EXPECT_EQ(info.instanceStatus(instance), Status::Broken);
    EXPECT_TRUE(sourcesOf(info).empty());
    EXPECT_TRUE(info.isSource(*removed)); // its uid is still named
    EXPECT_EQ(instancesOf(info, *removed), std::vector<const DataLayerInstance*> { &instance });
}

TEST(InstancesInfo, ModelNamingNoLayerIsBroken)
{
    LayerDocument d;
    DataStackLayers& list = d.addStack();
    DataLayerColor& paint = d.color(list);
    DataStackActions& mask = d.maskOf(paint);
    DataActionAnchor& anchor = d.addAction<DataActionAnchor>(mask);
    // This uid exists in the document but belongs to an action, so a lookup among layers must not
    // find it.
    DataLayerInstance& ofAction = d.instance(list, anchor.uid);
    DataLayerInstance& empty = d.instance(list, 0);

    const InstancesInfo info(*d.document);
    EXPECT_EQ(info.instanceStatus(ofAction), Status::Broken);
    EXPECT_EQ(info.instanceStatus(empty), Status::Broken);
    // Each distinct uid named as a model makes an entry, found or not: here the anchor's uid and
    // 0.
    EXPECT_EQ(info.sourceCount(), 2u);
    EXPECT_TRUE(sourcesOf(info).empty());
}

TEST(InstancesInfo, SelfDependenciesAreCyclesOfOne)
{
    LayerDocument d;
    DataStackLayers& list = d.addStack();
    DataLayerGroup& folder = d.group(list);
    // Expanding this instance would bring in the folder and, with it, the same instance again: a
    // cycle with a single member.
    DataLayerInstance& inside = d.instance(*folder.subStack, folder.uid);
    DataLayerInstance& own = d.instance(list, 0);
    // The uid is known only once the layer has been made, so the link to itself is set afterwards.
    own.model.uid = own.uid;

    const InstancesInfo info(*d.document);
    EXPECT_EQ(info.instanceStatus(inside), Status::InCycle);
    EXPECT_EQ(info.instanceStatus(own), Status::InCycle);
    // Neither instance leads to the other, so they must not share an id although both are in a
    // cycle.
    EXPECT_NE(cycleId(info, inside), cycleId(info, own));
    EXPECT_EQ(cycleOf(info, inside), (std::vector<CycleStep> { { &inside, &folder } }));
    EXPECT_EQ(cycleOf(info, own), (std::vector<CycleStep> { { &own, &own } }));
}

TEST(InstancesInfo, MutualDependenciesFormOneCycleInEdgeOrder)
{
    {
        LayerDocument d;
        DataStackLayers& list = d.addStack();
        // `b` does not exist yet, so `a` starts with model 0 and is linked once `b` is made. Uids
        // are handed out in order, which makes `a` 5 and `b` 6: `a` names 6 and `b` names 5.
        DataLayerInstance& a = d.instance(list, 0);
        DataLayerInstance& b = d.instance(list, a.uid);
        a.model.uid = b.uid;
        const InstancesInfo info(*d.document);
        EXPECT_EQ(info.instanceStatus(a), Status::InCycle);
        EXPECT_EQ(cycleId(info, a), cycleId(info, b));
        EXPECT_EQ(cycleOf(info, a), (std::vector<CycleStep> { { &a, &b }, { &b, &a } }));
    }
    {
        // Folder F1 holds an instance of F2, and F2 an instance of F1.
        LayerDocument d;
        DataStackLayers& list = d.addStack();
        DataLayerGroup& f1 = d.group(list);
        DataLayerGroup& f2 = d.group(list);
        DataLayerInstance& i2 = d.instance(*f1.subStack, f2.uid);
        DataLayerInstance& i1 = d.instance(*f2.subStack, f1.uid);
        const InstancesInfo info(*d.document);
        EXPECT_EQ(info.instanceStatus(i1), Status::InCycle);
        EXPECT_EQ(info.instanceStatus(i2), Status::InCycle);
        // From i1 the path goes to its source F1, which holds i2; i2 names F2, which holds i1. The
        // steps record the folders as sources, though the cycle itself runs from instance to
        // instance.
        EXPECT_EQ(cycleOf(info, i1), (std::vector<CycleStep> { { &i1, &f1 }, { &i2, &f2 } }));
    }
}

TEST(InstancesInfo, SharedAndNestedSources)
{
    LayerDocument d;
    DataStackLayers& list = d.addStack();
    DataLayerGroup& f1 = d.group(list);
    DataLayerGroup& f2 = d.group(*f1.subStack);
    // `paint` is added last, so this model is filled in once its uid is known.
    DataLayerInstance& deep = d.instance(*f2.subStack, 0);
    DataLayerInstance& first = d.instance(list, f1.uid);
    DataLayerInstance& second = d.instance(list, f2.uid);
    DataLayerColor& paint = d.color(list);
    deep.model.uid = paint.uid;

    const InstancesInfo info(*d.document);
    EXPECT_EQ(info.instanceStatus(first), Status::Valid);
    EXPECT_EQ(info.instanceStatus(second), Status::Valid);
    std::vector<const DataLayerBase*> enclosing;
    // Enclosing sources are expected outermost first, so F1 comes before F2.
    info.forEachSourceEnclosing(deep, [&](const DataLayerBase& s) { enclosing.push_back(&s); });
    EXPECT_EQ(enclosing, (std::vector<const DataLayerBase*> { &f1, &f2 }));
    std::vector<const DataLayerInstance*> inside;
    // The search has to go down through the nested folder F2 to reach `deep`.
    info.forEachInstanceInside(f1, [&](const DataLayerInstance& i) { inside.push_back(&i); });
    EXPECT_EQ(inside, std::vector<const DataLayerInstance*> { &deep });
    // `info` was built before this instance, hence the second analysis. Another instance of F1
    // adds a user but no source: F1, F2 and `paint` remain the three.
    d.instance(list, f1.uid);
    InstancesInfo again(*d.document);
    EXPECT_EQ(instancesOf(again, f1).size(), 2u);
    EXPECT_EQ(again.sourceCount(), 3u);
}

TEST(InstancesInfo, RebuildsOnStructuralChangesAndOnReplacedLayersOnly)
{
    LayerDocument d;
    DataStackLayers& list = d.addStack();
    DataLayerGroup& folder = d.group(list);
    d.color(*folder.subStack);
    d.color(list); // right after the folder
    d.instance(list, folder.uid);
    InstancesInfo info(*d.document);
    const uint64_t signature = info.signature();

    // The layer after the folder moved to the end of the folder: the same walk order, nothing rebuilt.
    folder.subStack->items.pushBack(list.items.release(1));
    // By uid, the walk reads 5 (folder), 7, 8 (the two paint layers), 9 (instance) both before and
    // after the move.
    EXPECT_FALSE(info.update(*d.document));
    EXPECT_EQ(info.signature(), signature);

    // The folder replaced by a copy with the same uid: same signature, but the analysis must follow the copy.
    std::unique_ptr<DataLayerBase> copy(static_cast<DataLayerBase*>(folder.clone()));
    // The address has to be read before `copy` is moved into the list, which leaves it empty.
    const DataLayerBase* replacement = copy.get();
    // `info` was built on the old folder. Holding that folder here keeps it alive until the test
    // ends, so update() cannot run into a freed layer.
    const std::unique_ptr<DataLayerBase> old = list.items.replace(0, std::move(copy));
    // An equal signature is not enough to skip the rebuild: the source now lives at another
    // address, and an analysis left as it was would go on reporting the replaced folder.
    EXPECT_TRUE(info.update(*d.document));
    EXPECT_EQ(info.signature(), signature);
    EXPECT_EQ(sourcesOf(info), std::vector<const DataLayerBase*> { replacement });

    // A moved-from analysis stays usable; the moved-to one holds the analysis.
    InstancesInfo moved(std::move(info));
    EXPECT_EQ(moved.signature(), signature);
    info = InstancesInfo();
    EXPECT_EQ(info.signature(), 0u);
    EXPECT_EQ(info.instanceCount(), 0u);
}

TEST(InstancesInfo, EmptyCallbackFailsOnlyWhenThereIsSomethingToCall)
{
    LayerDocument d;
    DataStackLayers& list = d.addStack();
    DataLayerColor& paint = d.color(list);
    const InstancesInfo none(*d.document);
    // `{}` becomes an empty std::function. Without instances it is not invoked, so nothing is
    // thrown; with one instance the first invocation throws std::bad_function_call.
    EXPECT_NO_THROW(none.forEachInstance({}));
    d.instance(list, paint.uid);
    const InstancesInfo one(*d.document);
    EXPECT_THROW(one.forEachInstance({}), std::bad_function_call);
    EXPECT_THROW(one.forEachSource({}), std::bad_function_call);
}

TEST(InstancesInfo, RelevantChanges)
{
    const DataLayerInstance instance;
    const DataStackLayers list;
    const DataLayerColor paint;
    // The answer depends on the object's type and the exact member name. "model2" and "mode" rule
    // out a prefix match in either direction, and "model" on a paint layer shows that the name
    // alone does not decide. A null member counts for a layer list but not for an instance.
    const struct
    {
        const DataObjectBase* object;
        const char* member;
        bool relevant;
    } cases[] = {
        { &instance, "model", true },
        { &instance, "label", false },
        { &instance, "model2", false },
        { &instance, "mode", false },
        { &instance, nullptr, false },
        { &list, "items", true },
        { &list, nullptr, true },
        { &paint, "model", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstancesInfo::isInstancesRelevantChange(*c.object, c.member), c.relevant)
            << (c.member ? c.member : "(null)");
    }
}

// A chain far longer than a recursive search could follow: each instance's source is the next instance, the
// last one's the first.
TEST(InstancesInfo, LongChainIsOneCycle)
{
    constexpr int count = 200000;
    LayerDocument d;
    DataStackLayers& list = d.addStack();
    std::vector<DataLayerInstance*> chain;
    for (int k = 0; k < count; ++k)
        chain.push_back(&d.instance(list, 0));
    // Linking needs a second pass because the next instance must already have its uid. The modulo
    // closes the ring: for k = 199999 the index (k + 1) % 200000 is 0.
    for (int k = 0; k < count; ++k)
        chain[k]->model.uid = chain[(k + 1) % count]->uid;

    const InstancesInfo info(*d.document);
    // The first, middle and last links stand for the whole chain. Its only cycle gets the first
    // id, 0.
    for (int k : { 0, count / 2, count - 1 }) {
        EXPECT_EQ(cycleId(info, *chain[k]), 0);
    }
    const std::vector<CycleStep> cycle = cycleOf(info, *chain[0]);
    ASSERT_EQ(cycle.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(cycle[1].first, chain[1]);
    EXPECT_EQ(cycle.back().second, chain[0]);

    chain.back()->model.uid = 0; // the chain opens: nothing is in a cycle, the end is broken
    InstancesInfo open(*d.document);
    // Broken is not passed back along the chain: the first instance has a source that exists, so
    // it stays Valid although the far end leads nowhere.
    EXPECT_EQ(open.instanceStatus(*chain[0]), Status::Valid);
    EXPECT_EQ(open.instanceStatus(*chain.back()), Status::Broken);
}

// Random documents with folders, paint layers and instance layers, with the same structure as JSON for the
// reference analysis. Models are drawn once the structure is complete: folders often, so that cycles occur.
class RandomDocument
{
public:
    explicit RandomDocument(unsigned seed)
        : random_(seed)
    {
        // pick() includes its upper bound, so this gives one to three stacks.
        const int stacks = 1 + pick(2);
        for (int s = 0; s < stacks; ++s)
            structure.push_back(fill(d.addStack(), 0));
        // addStack() makes one material with one stack each time, so the n-th material matches the
        // n-th entry of `structure`. Collecting waits until all entries are in, because a growing
        // JSON array may move its elements and leave the stored pointers dangling.
        std::size_t s = 0;
        for (const DataMaterial* material : d.document->materials)
            collect(*material->stacks[0]->stack, structure[s++]);
        for (auto& [instance, json] : instances_) {
            // Of 100 rolls, 0-44 choose a folder, 45-84 any layer, 85-92 a uid far above those in
            // use, and 93-99 leave the model at 0. Without folders, rolls below 45 fall through to
            // the layer case. `layers_` cannot be empty here, since it holds at least the instance
            // itself.
            const int roll = pick(99);
            uint64_t model = 0;
            if (roll < 45 && !groups_.empty())
                model = groups_[pick(static_cast<int>(groups_.size()) - 1)];
            else if (roll < 85)
                model = layers_[pick(static_cast<int>(layers_.size()) - 1)];
            else if (roll < 93)
                model = 1000000 + pick(5); // no such layer
            // The layer and its JSON entry must get the same model, or the two analyses would
            // judge different documents.
            instance->model.uid = model;
            (*json)["model"] = model;
        }
    }

    LayerDocument d;
    nlohmann::json structure = nlohmann::json::array();

private:
    // The bound is inclusive, so pick(9) yields 0 to 9. `max` must not be negative, which is why
    // callers passing size() - 1 need a non-empty list.
    int pick(int max) { return std::uniform_int_distribution<int>(0, max)(random_); }

    // Registers layers of every kind, folders and instances included, as possible models. The
    // model stays 0 until the constructor draws it.
    nlohmann::json entry(const DataLayerBase& layer, const char* kind)
    {
        layers_.push_back(layer.uid);
        return { { "uid", layer.uid }, { "kind", kind }, { "model", 0 }, { "children", nlohmann::json::array() } };
    }

    nlohmann::json fill(DataStackLayers& list, int depth)
    {
        nlohmann::json layers = nlohmann::json::array();
        // May be 0, so empty stacks and folders occur as well.
        const int count = pick(depth == 0 ? 8 : 4);
        for (int k = 0; k < count; ++k) {
            const int roll = pick(9);
            // Folders stop at depth 4, which bounds the recursion. There, rolls 0-2 fall through
            // to the next branch, so instances take seven rolls in ten instead of four.
            if (roll < 3 && depth < 4) {
                DataLayerGroup& g = d.group(list);
                groups_.push_back(g.uid);
                layers.push_back(entry(g, "group"));
                // The recursive call fills an array of its own, so back() is still the folder's
                // entry when the children are stored.
                layers.back()["children"] = fill(*g.subStack, depth + 1);
            } else if (roll < 7) {
                layers.push_back(entry(d.instance(list, 0), "instance"));
            } else {
                layers.push_back(entry(d.color(list), "color"));
            }
        }
        return layers;
    }

    // Pairs every instance layer with its JSON entry, once the JSON no longer grows.
    void collect(DataStackLayers& list, nlohmann::json& layers)
    {
        // fill() appends to the list and to the JSON in step, so index k means the same layer in
        // both.
        for (std::size_t k = 0; k < list.items.size(); ++k) {
            DataLayerBase* layer = list.items[k];
            if (auto* i = dynamic_cast<DataLayerInstance*>(layer))
                instances_.emplace_back(i, &layers[k]);
            if (auto* g = dynamic_cast<DataLayerGroup*>(layer))
                collect(*g->subStack, layers[k]["children"]);
        }
    }

    std::mt19937 random_;
    std::vector<uint64_t> groups_;
    std::vector<uint64_t> layers_;
    // The JSON pointers lead into `structure` and hold only while its arrays do not grow; the
    // constructor alone uses them.
    std::vector<std::pair<DataLayerInstance*, nlohmann::json*>> instances_;
};

TEST(InstancesInfo, RandomDocumentsAgreeWithTheReferenceAnalysis)
{
    if (!oracleAvailable())
        GTEST_SKIP() << "no networkx for " << systemPython;
    constexpr unsigned documents = 300;
    std::vector<std::unique_ptr<RandomDocument>> randoms;
    nlohmann::json input = nlohmann::json::array();
    for (unsigned seed = 0; seed < documents; ++seed) {
        // The documents stay alive until the comparison below, so a single run of the script can
        // answer for all 300 seeds.
        randoms.push_back(std::make_unique<RandomDocument>(seed));
        input.push_back(randoms.back()->structure);
    }
    const nlohmann::json expected = runOracle("instances_oracle.py", input);
    // A failed script yields null, whose size is 0, so the test stops here instead of indexing
    // into nothing.
    ASSERT_EQ(expected.size(), documents);

    int cycles = 0;
    for (unsigned seed = 0; seed < documents; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const RandomDocument& r = *randoms[seed];
        const nlohmann::json& e = expected[seed];
        const InstancesInfo info(*r.d.document);
        EXPECT_EQ(std::to_string(info.signature()), e["signature"].get<std::string>());

        // Pairs of instance uids, from the dependent instance to one it leads to.
        std::set<std::pair<uint64_t, uint64_t>> edges;
        for (const auto& edge : e["edges"])
            edges.emplace(edge[0].get<uint64_t>(), edge[1].get<uint64_t>());
        std::map<uint64_t, const DataLayerInstance*> byUid;
        info.forEachInstance([&](const DataLayerInstance& i) { byUid[i.uid] = &i; });
        ASSERT_EQ(byUid.size(), e["instances"].size());

        std::map<int64_t, int32_t> groupToId; // the reference's group -> our cycle id, one to one
        std::set<int32_t> ids;
        for (const auto& expectedInstance : e["instances"]) {
            const uint64_t uid = expectedInstance["uid"].get<uint64_t>();
            const DataLayerInstance& instance = *byUid.at(uid);
            // Statuses are compared as numbers, so the order of the enumerators has to stay in
            // line with the script's values.
            EXPECT_EQ(static_cast<int>(info.instanceStatus(instance)), expectedInstance["status"].get<int>()) << uid;
            std::vector<uint64_t> inside;
            const auto& graph = info.callGraph();
            // Even a broken instance has a source entry, so the lookup needs no check. The entry's
            // layer may be used only when `found` is set; otherwise the expected list is empty.
            const auto& source = graph.sources[graph.instances[graph.instanceIndex.at(uid)].sourceEntry];
            if (source.found)
                info.forEachInstanceInside(*source.layer, [&](const DataLayerInstance& i) { inside.push_back(i.uid); });
            EXPECT_EQ(inside, expectedInstance["inside"].get<std::vector<uint64_t>>()) << uid;

            const int64_t group = expectedInstance["group"].get<int64_t>();
            const int32_t id = cycleId(info, instance);
            EXPECT_EQ(group == -1, id == -1) << uid;
            if (group == -1)
                continue;
            // Counts instances that lie in a cycle, not cycles: a ring of three adds 3.
            ++cycles;
            // emplace() leaves an existing pair alone, so later members of a group are compared
            // with the id of its first member. The set then catches two groups that share an id.
            const auto known = groupToId.emplace(group, id);
            EXPECT_EQ(known.first->second, id) << uid;
            if (known.second) {
                EXPECT_TRUE(ids.insert(id).second) << "two groups share id " << id;
            }

            const std::vector<CycleStep> cycle = cycleOf(info, instance);
            // Several cycles may pass through an instance, so no fixed path is expected: the
            // length must match and each step must be a real edge, with the modulo checking the
            // closing one.
            ASSERT_EQ(cycle.size(), expectedInstance["cycleLength"].get<std::size_t>()) << uid;
            EXPECT_EQ(cycle.front().first, &instance);
            for (std::size_t k = 0; k < cycle.size(); ++k) {
                const uint64_t from = cycle[k].first->uid;
                const uint64_t to = cycle[(k + 1) % cycle.size()].first->uid;
                EXPECT_TRUE(edges.count({ from, to })) << from << " -> " << to;
                // The cast holds because cycleOf() fills `first` from an instance.
                EXPECT_EQ(cycle[k].second->uid, static_cast<const DataLayerInstance*>(cycle[k].first)->model.uid);
            }
        }
        // Ids run 0, 1, ... without gaps.
        if (!ids.empty()) {
            // For ids 0, 1 and 2 the largest is 2 and the set size 3; a skipped number would make
            // the largest id exceed size - 1.
            EXPECT_EQ(*ids.rbegin(), static_cast<int32_t>(ids.size()) - 1);
        }
    }
    EXPECT_GT(cycles, 50); // the documents do exercise cycles
}

} // namespace GraphTest
