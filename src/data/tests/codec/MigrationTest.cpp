/*
 * Exercises data migration from the bottom up: matching type names, walking a tree with rules, and
 * running a serializer's steps from the version of the data up to its own. Steps that describe
 * their walk may be merged into one pass, and several tests check that merging gives the same
 * result as running them in turn. The helper steps leave traces, in a "trail" array in the tree or
 * in a log, from which the tests read what ran and in which order. The last tests cover visitors
 * with local actions, which remember what a subtree holds and must notice later edits.
 * Module-level objects register three steps before main, and one test depends on them.
 */
#include "data/src/DataException.h"
#include "data/src/DynamicValueVisitor.h"
#include "data/src/IDataSerializer.h"
#include "data/src/TypeNameMatcher.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Qvx;

namespace {

DynamicValue dict(const char* typeName)
{
    DynamicValue v;
    v.setTypeName(typeName);
    return v;
}

// A step that records its source version in the tree's "trail" array.
class RecordingStep : public IDataUpdater
{
public:
    // The version given here is the one the step migrates from: a step with source 5 takes data
    // from version 5 to 6.
    explicit RecordingStep(uint32_t source)
        : source_(source)
    {
    }
    void update(DynamicValue& tree, DataSerializerUserData* userData) override
    {
        // The first step to run finds no trail: member creates the entry and append makes it an
        // array, even if the tree itself was still empty.
        tree.member("trail").append(DynamicValue::fromUInt(source_));
        seen = userData;
    }
    uint32_t sourceVersion() const override { return source_; }
    // Null before the first update, but also after an update without user data, so it proves a run
    // only when the test passes a real pointer.
    DataSerializerUserData* seen = nullptr;

private:
    uint32_t source_;
};

// Only the target version is fixed here. Each test adds its own steps, which lets it leave a gap
// or add them out of order.
class TestSerializer : public IDataSerializer
{
public:
    explicit TestSerializer(uint32_t version)
        : version_(version)
    {
    }
    uint32_t version() const override { return version_; }

private:
    uint32_t version_;
};

// Returns an empty list when no step has run. The result of array() is dereferenced at once, so a
// "trail" member has to be an array, as RecordingStep makes it.
std::vector<uint32_t> trail(const DynamicValue& tree)
{
    std::vector<uint32_t> out;
    if (const DynamicValue* t = tree.findMember("trail"))
        for (const DynamicValue& e : *t->array())
            out.push_back(e.value<uint32_t>());
    return out;
}

// The start-up registration pattern: a serializer behind an accessor and one module-level object per step.
class ChainSerializer : public IDataSerializer
{
public:
    static ChainSerializer& instance()
    {
        // Built on the first call, so the module-level registrations below can use it while static
        // objects are still being initialised. It is complete before the first of them is, and is
        // therefore destroyed after them.
        static ChainSerializer serializer;
        return serializer;
    }
    uint32_t version() const override { return 3; }
};

// Each N gives a separate step type with a default constructor, because the registration object is
// given only a type and a serializer and has no place for a version argument.
template <uint32_t N> class _ChainSerializer_ : public RecordingStep
{
public:
    _ChainSerializer_()
        : RecordingStep(N)
    {
    }
};

// A step that describes its walk; it runs it alone when asked to update.
class WalkStep : public IDataUpdater
{
public:
    WalkStep(uint32_t source, std::function<void(Walk&)> describe)
        : source_(source)
        , describe_(std::move(describe))
    {
    }
    void update(DynamicValue& tree, DataSerializerUserData*) override { Walk::runStep(*this, tree); }
    uint32_t sourceVersion() const override { return source_; }
    // Returning true says that the walk was filled in. RecordingStep leaves this method alone, so
    // the serializer can only run it through update.
    bool describeWalk(Walk& walk) const override
    {
        describe_(walk);
        return true;
    }

private:
    uint32_t source_;
    std::function<void(Walk&)> describe_;
};

// Builds a walk rule from a name or pattern. The rule's test receives only a class id while the
// matcher judges whole values, so the id is put on an empty probe value first. The pattern text is
// stored in the rule next to the test.
IDataUpdater::Walk::Rule ruleFor(const char* classes, DynamicValueVisitor::Action action)
{
    // Shared because the lambda ends up in a copyable function object: copies of the rule use one
    // matcher, which lives as long as the last of them.
    const auto matcher = std::make_shared<TypeNameMatcher>(classes);
    return { classes,
        [matcher](uint32_t id) {
            DynamicValue probe;
            probe.setTypeNameId(id);
            return matcher->matches(probe);
        },
        std::move(action) };
}

// Registered out of order on purpose.
const DataUpdaterRegistration<_ChainSerializer_<2>> chain2(ChainSerializer::instance());
// Objects in one source file are initialised from top to bottom, so the steps reach the serializer
// as 2, 0, 1 while the chain has to run as 0, 1, 2.
const DataUpdaterRegistration<_ChainSerializer_<0>> chain0(ChainSerializer::instance());
const DataUpdaterRegistration<_ChainSerializer_<1>> chain1(ChainSerializer::instance());

} // namespace

TEST(TypeNameMatcher, PlainNamesAndWholeNamePatterns)
{
    const struct
    {
        const char* matcher;
        const char* typeName;
        bool expected;
    } cases[] = {
        { "CameraTransformationData", "CameraTransformationData", true },
        { "CameraTransformationData", "CameraTransformationDataX", false },
        { "CameraTransformationData", "Camera", false },
        { "Data[\\w]*Parameters", "DataDOFParameters", true },
        { "Data[\\w]*Parameters", "DataToneMappingParameters", true },
        { "Data[\\w]*Parameters", "DataDOFParametersOld", false }, // a full match, not a search
        { "Data[\\w]*Parameters", "XDataDOFParameters", false },
        { "", "Anything", false },
        { "Data.+", "Data.x", true },
    };
    // Plain names have to be equal as a whole: one more letter or a shorter name fails. Patterns
    // have to cover the whole name as well, and an empty matcher accepts nothing.
    for (const auto& c : cases)
        EXPECT_EQ(TypeNameMatcher(c.matcher).matches(dict(c.typeName)), c.expected) << c.matcher << " " << c.typeName;

    EXPECT_FALSE(TypeNameMatcher("").isPattern());
    EXPECT_TRUE(TypeNameMatcher("Data.+").isPattern());
    // None of these carries a type name. The byte array holds the very text "Data", so a matcher
    // that looked at the content instead of the type would be caught.
    const DynamicValue rejected[] = { DynamicValue(), DynamicValue::fromByteArray("Data"), DynamicValue::emptyArray(),
        DynamicValue::emptyDictionary() };
    for (const DynamicValue& v : rejected) {
        EXPECT_FALSE(TypeNameMatcher("Data").matches(v));
        EXPECT_FALSE(TypeNameMatcher("Data.*").matches(v));
    }
    EXPECT_FALSE(TypeNameMatcher("Data").matches(nullptr));
    // A malformed pattern fails when the matcher is built, before any value is tested.
    EXPECT_THROW(TypeNameMatcher("Data[("), DataException);
}

TEST(IDataSerializer, StepsRunBySourceVersionInOrder)
{
    TestSerializer serializer(7);
    // A chain for version 7 needs one step for each source version from 0 to 6; they are added
    // shuffled, so the run order cannot come from the order of adding.
    for (uint32_t v : { 6u, 2u, 5u, 0u, 1u, 3u, 4u })
        serializer.addUpdater(std::make_unique<RecordingStep>(v));
    DataSerializerUserData context;

    DynamicValue tree;
    // Data at version 5 needs the steps with source 5 and 6 only. The result is true because steps
    // ran.
    EXPECT_TRUE(serializer.updateData(tree, 5, &context));
    EXPECT_EQ(trail(tree), (std::vector<uint32_t> { 5, 6 }));
    for (const auto& step : serializer.updaters()) {
        // The cast holds because this test adds nothing but RecordingStep objects.
        const auto* s = static_cast<RecordingStep*>(step.get());
        // Steps 0 to 4 were not run and still hold null; steps 5 and 6 must have received the
        // caller's pointer unchanged.
        EXPECT_EQ(s->seen, s->sourceVersion() >= 5 ? &context : nullptr);
    }

    DynamicValue current;
    // The data is already at the serializer's version, so no step runs, the result is false and
    // the empty tree is not even turned into a dictionary.
    EXPECT_FALSE(serializer.updateData(current, 7, nullptr));
    EXPECT_TRUE(current.isEmpty());

    DynamicValue old;
    EXPECT_TRUE(serializer.updateData(old, 0, nullptr));
    EXPECT_EQ(trail(old), (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5, 6 }));
}

TEST(IDataSerializer, PostUpdateHookRunsEveryTime)
{
    // Version 0 with no steps: no migration can take place, so from here on the return value of
    // updateData depends on the hook alone.
    TestSerializer none(0);
    DynamicValue tree;
    EXPECT_FALSE(none.updateData(tree, 0, nullptr));
    int calls = 0;
    none.setPostUpdateHook([&](DynamicValue& t) {
        ++calls;
        t.member("hooked") = DynamicValue::fromBool(true);
        // False on the first call and true on the second, which the two updateData calls below
        // must pass on. The first of them also shows that the hook runs when no step did.
        return calls == 2;
    });
    EXPECT_FALSE(none.updateData(tree, 0, nullptr));
    EXPECT_TRUE(none.updateData(tree, 0, nullptr));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(tree.memberAt("hooked").value<bool>());
}

TEST(IDataSerializer, MissingStepOrTooRecentDataThrows)
{
    TestSerializer serializer(3);
    serializer.addUpdater(std::make_unique<RecordingStep>(0));
    serializer.addUpdater(std::make_unique<RecordingStep>(2));
    DynamicValue tree;
    try {
        // Step 0 runs, then no step with source version 1 is found and the call throws. What step
        // 0 did is not undone, so a caller is left with a partly migrated tree.
        serializer.updateData(tree, 0, nullptr);
        ADD_FAILURE();
    } catch (const DataException& e) {
        EXPECT_STREQ(e.what(), "No migration step from data version 1");
    }
    EXPECT_EQ(trail(tree), (std::vector<uint32_t> { 0 })); // nothing ran past the gap
    // Version 4 is newer than the serializer's 3. This is an error, unlike equal versions, where
    // the call just returns false.
    EXPECT_THROW(serializer.updateData(tree, 4, nullptr), DataException);
}

TEST(IDataSerializer, StartUpRegistrationsCompleteTheChainBeforeMain)
{
    // An assertion that ends the test, since with a step missing the updateData call below would
    // throw.
    ASSERT_EQ(ChainSerializer::instance().updaters().size(), 3u);
    DynamicValue tree;
    EXPECT_TRUE(ChainSerializer::instance().updateData(tree, 0, nullptr));
    EXPECT_EQ(trail(tree), (std::vector<uint32_t> { 0, 1, 2 }));
    EXPECT_EQ(chain1.step()->sourceVersion(), 1u);
}

// Whether a described walk may run in one walk after another: only when neither reaches, below its nodes, what
// the other matches or works on below its own.
TEST(IDataUpdaterWalk, MayFollowInOneWalkOnlyWhenNeitherReachesTheOthersWork)
{
    using List = std::vector<std::string>;
    const struct
    {
        const char* what;
        // For each walk: the patterns its rules match, the classes it works on below a matched
        // node, and the classes it creates there.
        List earlierRules, earlierTouched, earlierCreated;
        List laterRules, laterTouched, laterCreated;
        // Take "later creates what earlier matches": in one shared walk the later action adds a
        // Leaf under Holder, the walk then goes down into it, and the earlier rule acts on a Leaf
        // that did not exist when its step would have run alone. The reverse, "later matches what
        // earlier creates", is fine, since the later step would meet those nodes in a separate run
        // too. Two walks that merely create the same class do not disturb each other either.
        bool expected;
    } cases[] = {
        { "own members only", { "A" }, { "T" }, { "C" }, { "A", "B" }, {}, {}, true },
        { "later creates what earlier matches", { "Leaf" }, {}, {}, { "Holder" }, {}, { "Leaf" }, false },
        { "later touches what earlier matches", { "Leaf" }, {}, {}, { "Holder" }, { "Leaf" }, {}, false },
        { "later creates under earlier's prefix", { "DataLayer.*" }, {}, {}, { "H" }, {}, { "DataLayerGroup" }, false },
        { "later touches what earlier touches", { "A" }, { "T" }, {}, { "B" }, { "T" }, {}, false },
        { "later touches what earlier creates", { "A" }, {}, { "T" }, { "B" }, { "T" }, {}, false },
        { "later creates what earlier touches", { "A" }, { "T" }, {}, { "B" }, {}, { "T" }, false },
        { "both create one class", { "A" }, {}, { "T" }, { "B" }, {}, { "T" }, true },
        { "later matches what earlier creates", { "A" }, {}, { "T" }, { "T" }, {}, {}, true },
        { "disjoint prefixes", { "DataTweak.*" }, {}, {}, { "B" }, { "DataLayer.*" }, {}, true },
        { "nested prefixes", { "Data.*" }, {}, {}, { "B" }, { "DataLayer.*" }, {}, false },
        { "a name under a prefix", { "B" }, { "DataLayer.*" }, {}, { "C" }, { "DataLayerColor" }, {}, false },
        { "a name that only starts alike", { "DataLayerColor" }, {}, {}, { "B" }, { "DataLayer" }, {}, true },
        { "any other pattern meets everything", { "Data[\\w]*Parameters" }, {}, {}, { "B" }, { "Other" }, {}, false },
    };
    // Overlap is judged on the pattern text. A plain name stands for itself and a name followed by
    // ".*" for a prefix, so "Data.*" meets "DataLayer.*" but "DataTweak.*" does not. Any other
    // pattern counts as meeting everything: "Data[\\w]*Parameters" clashes even with "Other",
    // which costs a separate walk but cannot give a wrong result.
    for (const auto& c : cases) {
        const auto walk = [](const List& rules, const List& touched, const List& created) {
            IDataUpdater::Walk w;
            // The actions stay empty because no tree is walked here; only the descriptions are
            // compared.
            for (const std::string& r : rules)
                w.rules.push_back(ruleFor(r.c_str(), [](DynamicValue&) {}));
            w.touchedBelow = touched;
            w.createdBelow = created;
            return w;
        };
        const IDataUpdater::Walk earlier = walk(c.earlierRules, c.earlierTouched, c.earlierCreated);
        const IDataUpdater::Walk later = walk(c.laterRules, c.laterTouched, c.laterCreated);
        // The question has a direction: the later walk is asked about the earlier one, and
        // swapping the two can change the answer.
        EXPECT_EQ(later.mayFollowInOneWalk(earlier), c.expected) << c.what;
    }
}

// Consecutive steps that describe their walks and may share one run node by node, each step's actions in step
// order; a step that does not describe its walk runs on its own.
TEST(IDataSerializer, ConsecutiveWalkStepsShareOneWalk)
{
    std::vector<std::string> log;
    // Gives a describe function for one step. Its action writes "step:n" for each FuseNode, so the
    // log shows both which step acted and on which node.
    const auto logger = [&log](uint32_t step) {
        return [&log, step](IDataUpdater::Walk& walk) {
            walk.rules.push_back(ruleFor("FuseNode", [&log, step](DynamicValue& node) {
                log.push_back(std::to_string(step) + ":" + std::to_string(node.memberAt("n").value<uint32_t>()));
            }));
        };
    };
    TestSerializer serializer(4);
    serializer.addUpdater(std::make_unique<WalkStep>(0, logger(0)));
    serializer.addUpdater(std::make_unique<WalkStep>(1, logger(1)));
    serializer.addUpdater(std::make_unique<RecordingStep>(2));
    serializer.addUpdater(std::make_unique<WalkStep>(3, logger(3)));
    DynamicValue tree = dict("FuseRoot");
    for (uint32_t n : { 1u, 2u }) {
        DynamicValue node = dict("FuseNode");
        node.member("n") = DynamicValue::fromUInt(n);
        tree.member("items").append(node);
    }
    EXPECT_TRUE(serializer.updateData(tree, 0, nullptr));
    // Steps 0 and 1 share a walk, so node 1 gets both actions before node 2 gets either. Run apart
    // they would log 0:1, 0:2, 1:1, 1:2. Step 2 describes no walk and cuts the run there, which
    // leaves step 3 with a walk of its own.
    EXPECT_EQ(log, (std::vector<std::string> { "0:1", "1:1", "0:2", "1:2", "3:1", "3:2" }));
    EXPECT_EQ(trail(tree), (std::vector<uint32_t> { 2 }));

    log.clear();
    DynamicValue fromOne = dict("FuseRoot");
    // Element 0 is the node with n = 1, so each step that runs adds one log entry.
    fromOne.member("items").append(tree.memberAt("items").elementAt(0));
    serializer.updateData(fromOne, 1, nullptr); // a chain that starts inside the run
    // Step 0 must stay out, although it would share a walk with step 1 in a full chain.
    EXPECT_EQ(log, (std::vector<std::string> { "1:1", "3:1" }));
}

// A step whose walk would see what an earlier one did not (here: leaves that a later step creates) runs apart,
// so the chain gives what the steps give one after the other.
TEST(IDataSerializer, StepsThatReachEachOthersWorkRunApart)
{
    const auto markLeaves = [](IDataUpdater::Walk& walk) {
        walk.rules.push_back(
            ruleFor("FuseLeaf", [](DynamicValue& leaf) { leaf.member("marked") = DynamicValue::fromBool(true); }));
    };
    const auto growLeaves = [](IDataUpdater::Walk& walk) {
        walk.rules.push_back(
            ruleFor("FuseHolder", [](DynamicValue& holder) { holder.member("grown") = dict("FuseLeaf"); }));
        // The serializer cannot see what an action does, so this entry is what reveals the clash
        // with the rule for FuseLeaf. A step that creates classes below its node without listing
        // them could be merged where it must not be.
        walk.createdBelow = { "FuseLeaf" };
    };
    TestSerializer serializer(2);
    serializer.addUpdater(std::make_unique<WalkStep>(0, markLeaves));
    serializer.addUpdater(std::make_unique<WalkStep>(1, growLeaves));
    DynamicValue tree = dict("FuseRoot");
    tree.member("holder") = dict("FuseHolder");
    tree.member("holder").member("old") = dict("FuseLeaf");

    // The copy is taken before anything runs and serves as the reference: each step is applied to
    // it in a full walk of its own, in the order of updaters().
    DynamicValue stepByStep = tree;
    for (const auto& step : serializer.updaters())
        step->update(stepByStep, nullptr);
    serializer.updateData(tree, 0, nullptr);
    EXPECT_EQ(tree, stepByStep);
    EXPECT_TRUE(tree.memberAt("holder").memberAt("old").hasMember("marked"));
    // Only the leaf that existed before step 0 is marked. In a shared walk the holder would grow
    // its new leaf first, and the walk would then reach that leaf and mark it too.
    EXPECT_FALSE(tree.memberAt("holder").memberAt("grown").hasMember("marked"));
}

// In a shared walk each action still fails as its own step: a standard exception names that step's versions,
// a DataException passes unchanged.
TEST(IDataSerializer, AStepInASharedWalkFailsUnderItsOwnVersion)
{
    // Declared with the full function type, not auto, because both branches of the conditional
    // expression further down need the same type.
    const std::function<void(IDataUpdater::Walk&)> fine
        = [](IDataUpdater::Walk& walk) { walk.rules.push_back(ruleFor("FuseNode", [](DynamicValue&) {})); };
    const auto failing = [](std::function<void()> raise) {
        return [raise](IDataUpdater::Walk& walk) {
            walk.rules.push_back(ruleFor("FuseNode", [raise](DynamicValue&) { raise(); }));
        };
    };
    const struct
    {
        std::function<void()> raise;
        const char* message;
    } cases[] = {
        { [] { throw std::out_of_range("no such entry"); },
            "Migration step 6 (data version 6 to 7) failed: no such entry" },
        { [] { throw DataException::literal("Member 'x' of FuseNode is not an array"); },
            "Member 'x' of FuseNode is not an array" },
    };
    for (const auto& c : cases) {
        TestSerializer serializer(8);
        // The eight steps have alike rules and can share a walk. Starting from version 4, steps 4
        // to 7 run, and the failing one is the third of them, so a message that named the first
        // step of the walk would be wrong.
        for (uint32_t v = 0; v < 8; ++v)
            serializer.addUpdater(std::make_unique<WalkStep>(
                v, v == 6 ? std::function<void(IDataUpdater::Walk&)>(failing(c.raise)) : fine));
        DynamicValue tree = dict("FuseRoot");
        tree.member("node") = dict("FuseNode");
        try {
            serializer.updateData(tree, 4, nullptr);
            ADD_FAILURE() << c.message;
        } catch (const DataException& e) {
            // Both cases arrive as a DataException: the out_of_range is wrapped with the step's
            // versions, 6 to 7, and the other keeps its own text. An exception of another type
            // would not be caught here and would fail the test.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(DynamicValueVisitor, RulesRunPreOrderAndSeeEarlierChanges)
{
    DynamicValue root = dict("Root");
    DynamicValue& layers = root.member("layers");
    layers.append(dict("Layer"));
    layers.append(dict("Layer"));
    root.member("cleared") = dict("Doomed");
    // A Layer inside a node that gets cleared: if the walk still went into it, "first" and
    // "second" would turn up a third time.
    root.member("cleared").member("inner") = dict("Layer");

    DynamicValueVisitor visitor;
    std::vector<std::string> order;
    std::vector<DynamicValue*> parents;
    const TypeNameMatcher isLayer("Layer");
    visitor.addRule(isLayer, [&](DynamicValue& v) {
        v.member("added") = dict("Child"); // gets walked: the walk descends into the rebuilt node
        order.push_back("first");
        // Asked for during the action, since parent() refers to the node being visited and is null
        // again once the walk has ended.
        parents.push_back(visitor.parent());
    });
    visitor.addRule(isLayer, [&](DynamicValue& v) {
        EXPECT_TRUE(v.hasMember("added"));
        order.push_back("second");
    });
    visitor.addRule(TypeNameMatcher("Child"), [&](DynamicValue&) { order.push_back("child"); });
    visitor.addRule(TypeNameMatcher("Doomed"), ruleClearValue);
    visitor.visit(root);

    // For each of the two layers, both rules run in the order they were added, then the walk goes
    // down and meets the child that the first rule has just put there.
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second", "child", "first", "second", "child" }));
    // Array elements report the dictionary that holds the array.
    EXPECT_EQ(parents, (std::vector<DynamicValue*> { &root, &root }));
    EXPECT_EQ(visitor.parent(), nullptr);
    EXPECT_TRUE(root.memberAt("cleared").isEmpty()); // nothing below it was walked
}

// Class rules keep their place among the other rules, see classes renamed by an earlier rule, and ask their
// test once per class however many dictionaries of it the tree holds.
TEST(DynamicValueVisitor, ClassRulesAskOncePerClassAndKeepTheirOrder)
{
    DynamicValue root = dict("ClassRuleRoot");
    DynamicValue& items = root.member("items");
    // Gives even, odd, even, odd, even.
    for (int i = 0; i < 5; ++i)
        items.append(dict(i % 2 ? "ClassRuleOdd" : "ClassRuleEven"));
    // A plain number: no class test may be asked about it, and the dictionary rule passes it by.
    root.member("count") = DynamicValue::fromInt(5);

    std::map<std::string, int> asked;
    std::vector<std::string> order;
    DynamicValueVisitor visitor;
    // Both class rules count into the same map, so a figure of 2 there means once for each test.
    const auto test = [&asked](const char* wanted) {
        return [&asked, wanted](uint32_t id) {
            ++asked[DynamicValueNames::nameOf(id)];
            return DynamicValueNames::nameOf(id) == wanted;
        };
    };
    visitor.addClassRule(test("ClassRuleEven"), [&](DynamicValue& v) {
        order.push_back("even");
        // Renamed before the later rules are tried, so the rule for ClassRuleOdd has to match this
        // same node in the same visit.
        v.setTypeName("ClassRuleOdd");
    });
    visitor.addRule(ruleIsDictionary, [&](DynamicValue&) { order.push_back("any"); });
    visitor.addClassRule(test("ClassRuleOdd"), [&](DynamicValue&) { order.push_back("odd"); });
    visitor.visit(root);

    // The root gives "any". An even item gives "even", "any", "odd", since it is odd by the time
    // the last rule looks; an odd item gives "any", "odd".
    EXPECT_EQ(order,
        (std::vector<std::string> {
            "any", "even", "any", "odd", "any", "odd", "even", "any", "odd", "any", "odd", "even", "any", "odd" }));
    // Each test met each class it saw once; the second never saw an even one, renamed before it looked.
    EXPECT_EQ(
        asked, (std::map<std::string, int> { { "ClassRuleRoot", 2 }, { "ClassRuleEven", 1 }, { "ClassRuleOdd", 2 } }));
}

// Each rule sees the class (or value) the earlier actions left, whether the visitor has value rules or not.
TEST(DynamicValueVisitor, RulesSeeTheClassEachEarlierActionLeaves)
{
    for (const bool withValueRule : { false, true }) {
        SCOPED_TRACE(withValueRule);
        DynamicValue root = dict("LeftRoot");
        for (const char* name : { "LeftEven", "LeftOdd", "LeftEven" })
            root.member("items").append(dict(name));
        std::vector<std::string> order;
        // Turns the name into its id once, so that the test is a plain comparison of numbers.
        const auto is
            = [](const char* name) { return [id = DynamicValueNames::idOf(name)](uint32_t c) { return c == id; }; };
        DynamicValueVisitor visitor;
        visitor.setLocalActions(true);
        visitor.addClassRule(is("LeftEven"), [&order](DynamicValue& v) {
            order.push_back("even");
            v.setTypeName("LeftOdd");
        });
        // Never matches and does nothing; it is there to put a value rule between the class rules,
        // and the expected order is the same with and without it.
        if (withValueRule)
            visitor.addRule([](const DynamicValue&) { return false; }, [](DynamicValue&) {});
        visitor.addClassRule(is("LeftOdd"), [&order](DynamicValue&) { order.push_back("odd"); });
        visitor.addClassRule(is("LeftOdd"), [&order](DynamicValue& v) {
            order.push_back("last");
            // The node stops being a dictionary here. The rules after this one must see the new
            // value, so the class no longer counts and the byte-array rule picks up the text.
            v = DynamicValue::fromByteArray("was odd");
        });
        visitor.addByteArrayRule([&order](DynamicValue& v) { order.push_back(v.byteArray()); });
        visitor.visit(root);
        // An item that starts as LeftEven goes through all four actions: even, odd, last, was odd.
        // One that starts as LeftOdd skips the first. The items are even, odd, even, hence 4 + 3 +
        // 4 entries.
        EXPECT_EQ(order,
            (std::vector<std::string> {
                "even", "odd", "last", "was odd", "odd", "last", "was odd", "even", "odd", "last", "was odd" }));
    }
}

TEST(DynamicValueVisitor, ActionsMayRemoveSiblingsThroughTheParent)
{
    DynamicValue root = dict("Root");
    // Fresh names, so that their ids follow this order whatever ran before on this thread.
    for (const char* n : { "sibling_a", "sibling_b", "sibling_c", "sibling_d" })
        root.member(n) = DynamicValue::fromInt(1);
    DynamicValueVisitor visitor;
    int visited = 0;
    visitor.addRule([](const DynamicValue& v) { return v.isPrimitive(); },
        [&](DynamicValue&) {
            ++visited;
            DynamicValue* p = visitor.parent();
            // The first visit removes the member; the next two find it gone, which has to be
            // harmless. The walk must not hold on to a sibling that it has yet to reach.
            p->removeMember("sibling_d"); // not walked yet
        });
    visitor.visit(root);
    // The members a, b and c are visited; d was gone before its turn.
    EXPECT_EQ(visited, 3);
    EXPECT_FALSE(root.hasMember("sibling_d"));

    DynamicValueVisitor broken;
    // A rule without an action is accepted when added and fails only when it matches during a
    // visit, here at the root.
    broken.addRule(ruleIsDictionary, nullptr);
    EXPECT_THROW(broken.visit(root), std::bad_function_call);
}

TEST(DynamicValueVisitor, ConformToSchemaAddsAndRemovesMembers)
{
    // The schema is a dictionary keyed by type name. Each entry is a template whose members give
    // the allowed names and the default values.
    DynamicValue schema;
    DynamicValue& tmpl = schema.member("Layer");
    tmpl.member("opacity") = DynamicValue::fromFloat(1.f);
    tmpl.member("name") = DynamicValue::fromByteArray("");

    DynamicValue layer = dict("Layer");
    layer.member("name") = DynamicValue::fromByteArray("kept");
    layer.member("legacy") = DynamicValue::fromInt(3);
    DynamicValue other = dict("Other");
    other.member("legacy") = DynamicValue::fromInt(3);
    DynamicValue anonymous;
    anonymous.member("legacy") = DynamicValue::fromInt(3);

    DynamicValueVisitor visitor;
    visitor.addRule(ruleIsDictionary, ActionConformToSchema(&schema));
    for (DynamicValue* v : { &layer, &other, &anonymous })
        visitor.visit(*v);

    // The layer started with "name" and "legacy": "legacy" is not in the template and goes,
    // "opacity" is missing and comes in with its default of 1, so two members remain.
    EXPECT_EQ(layer.size(), 2u);
    // A member that is already there keeps its value; the empty name in the template does not
    // replace it.
    EXPECT_EQ(layer.memberAt("name").byteArray(), "kept");
    EXPECT_EQ(layer.memberAt("opacity").value<float>(), 1.f);
    EXPECT_FALSE(layer.hasMember("legacy"));
    // Neither a class without a template nor a dictionary without a class is touched, so "legacy"
    // survives in both.
    EXPECT_TRUE(other.hasMember("legacy"));
    EXPECT_TRUE(anonymous.hasMember("legacy"));
}

// A visitor with local actions passes over what it learnt holds none of its classes. Every way of adding a
// class deep in a learnt tree must make the next such visit look there again.
TEST(DynamicValueVisitor, LocalVisitsFindClassesAddedByAnyKindOfEdit)
{
    struct Edit
    {
        const char* name;
        std::function<void(DynamicValue& root)> apply;
    };
    // A visitor with local actions that edits the n-th "SkipRecord" it meets.
    const auto onNthRecord = [](int n, void (*edit)(DynamicValue&)) {
        // The edit is made from inside another visitor's action. Counting starts at 0 in visiting
        // order, so 1 is the second record and 2 the last of the three.
        return [n, edit](DynamicValue& r) {
            DynamicValueVisitor other;
            other.setLocalActions(true);
            const uint32_t record = DynamicValueNames::idOf("SkipRecord");
            int seen = 0;
            other.addClassRule([record](uint32_t id) { return id == record; },
                [&seen, n, edit](DynamicValue& node) {
                    if (seen++ == n)
                        edit(node);
                });
            other.visit(r);
        };
    };
    // Each edit puts a "SkipTarget" below the root: under "branch" (an array of one "Mid") or in "records".
    const std::vector<Edit> edits = {
        { "member assignment",
            [](DynamicValue& r) { r.member("branch").elementAt(0).member("t") = dict("SkipTarget"); } },
        { "rename in place",
            [](DynamicValue& r) { r.member("branch").elementAt(0).member("leaf").setTypeName("SkipTarget"); } },
        { "found member",
            [](DynamicValue& r) { *r.findMember("branch")->elementAt(0).findMember("leaf") = dict("SkipTarget"); } },
        { "raw member map",
            [](DynamicValue& r) {
                // Writes to the map itself, keyed by name id, and so goes round member(). The
                // change can be noticed only through the non-const access on the way to the map.
                r.member("branch").elementAt(0).dictionary().members.emplace(
                    DynamicValueNames::idOf("t"), dict("SkipTarget"));
            } },
        { "raw array", [](DynamicValue& r) { r.member("branch").array()->push_back(dict("SkipTarget")); } },
        { "action of another visitor",
            [](DynamicValue& r) {
                DynamicValueVisitor other;
                other.addRule(TypeNameMatcher("SkipLeaf"), [](DynamicValue& leaf) { leaf.setTypeName("SkipTarget"); });
                other.visit(r);
            } },
        { "reference kept by another visitor",
            [](DynamicValue& r) {
                // The pointer outlives the walk and the node is renamed afterwards, when no
                // visitor is running. A node handed to such an action can therefore not count as
                // learnt just because the visit is over.
                DynamicValue* kept = nullptr;
                DynamicValueVisitor other;
                other.addRule(TypeNameMatcher("SkipLeaf"), [&kept](DynamicValue& leaf) { kept = &leaf; });
                other.visit(r);
                kept->setTypeName("SkipTarget");
            } },
        { "action of a learning visitor below learnt dictionaries",
            [](DynamicValue& r) {
                DynamicValueVisitor other; // the dictionaries above the leaf stay learnt while it learns
                other.setLocalActions(true);
                const uint32_t leaf = DynamicValueNames::idOf("SkipLeaf");
                other.addClassRule([leaf](uint32_t id) { return id == leaf; },
                    [](DynamicValue& node) { node.member("t") = dict("SkipTarget"); });
                other.visit(r);
            } },
        // "records" is a plain list: records of one class with nothing classed below them.
        { "member of a plain record",
            [](DynamicValue& r) { r.member("records").elementAt(1).member("t") = dict("SkipTarget"); } },
        { "plain record renamed", [](DynamicValue& r) { r.member("records").elementAt(1).setTypeName("SkipTarget"); } },
        { "plain list grows", [](DynamicValue& r) { r.member("records").array()->push_back(dict("SkipTarget")); } },
        { "action of a learning visitor on a plain record",
            onNthRecord(1, [](DynamicValue& record) { record.member("t") = dict("SkipTarget"); }) },
        { "action of a learning visitor renaming the last plain record",
            onNthRecord(2, [](DynamicValue& record) { record.setTypeName("SkipTarget"); }) },
        { "reference into a plain list kept by another visitor",
            [](DynamicValue& r) {
                DynamicValue* kept = nullptr;
                DynamicValueVisitor other;
                // The action runs for each of the three records and overwrites the pointer, so it
                // ends up at the last one.
                other.addRule(TypeNameMatcher("SkipRecord"), [&kept](DynamicValue& record) { kept = &record; });
                other.visit(r);
                kept->setTypeName("SkipTarget");
            } },
        { "copy of a learnt subtree",
            [](DynamicValue& r) {
                DynamicValue target = dict("SkipHolder");
                target.member("inner") = dict("SkipTarget");
                DynamicValueVisitor learn; // the copied subtree is learnt before it is copied in
                learn.setLocalActions(true);
                // A rule that matches nothing: the visitor walks and learns the subtree without
                // changing it.
                learn.addClassRule([](uint32_t) { return false; }, [](DynamicValue&) {});
                learn.visit(target);
                // The copied holder comes from a tree already learnt, while the place that
                // receives it was learnt as free of targets. What is known of the holder must not
                // hide that the node above it has changed.
                r.member("branch").elementAt(0).member("t") = target;
            } },
    };
    for (const bool localCheck : { true, false }) {
        for (const Edit& edit : edits) {
            // A new tree is built for each edit and each kind of check, since what is learnt stays
            // with the tree and would carry over to the next case.
            SCOPED_TRACE(std::string(edit.name) + (localCheck ? ", local check" : ", plain check"));
            DynamicValue root = dict("SkipRoot");
            DynamicValue mid = dict("SkipMid");
            mid.member("leaf") = dict("SkipLeaf");
            root.member("branch").append(mid);
            root.member("other") = dict("SkipMid");
            for (int i = 0; i < 3; ++i) {
                DynamicValue record = dict("SkipRecord");
                // An enum value has no class, so the records qualify as a plain list with nothing
                // classed below them.
                record.member("mode") = DynamicValue::fromEnum(i);
                root.member("records").append(record);
            }

            int found = 0;
            const uint32_t target = DynamicValueNames::idOf("SkipTarget");
            const auto isTarget = [target](uint32_t id) { return id == target; };
            DynamicValueVisitor learner;
            learner.setLocalActions(true);
            // The learner and the check share this counter. It is still 0 after the first visit,
            // so the final 1 comes from the check alone.
            learner.addClassRule(isTarget, [&found](DynamicValue&) { ++found; });
            learner.visit(root); // learns that no target lies anywhere
            EXPECT_EQ(found, 0);
            edit.apply(root);
            // Any visitor with class rules only passes over what was learnt; the edit must not be passed over.
            DynamicValueVisitor check;
            check.setLocalActions(localCheck);
            check.addClassRule(isTarget, [&found](DynamicValue&) { ++found; });
            check.visit(root);
            // A 0 would mean that the check trusted outdated knowledge and passed the edited place
            // by; a 2 would mean that it visited the same node twice.
            EXPECT_EQ(found, 1);
        }
    }
}

// A byte-array rule passes over like a class rule, so what was learnt must note every text, in members and in
// arrays, and an edit that adds one must be seen.
TEST(DynamicValueVisitor, ByteArrayRulesSeeEveryTextAfterLearning)
{
    DynamicValue root = dict("TextRoot");
    root.member("a") = dict("TextHolder");
    root.member("a").member("label") = DynamicValue::fromByteArray("x");
    root.member("a").member("leaf") = dict("TextLeaf");
    root.member("b") = dict("TextHolder");
    root.member("b").member("count") = DynamicValue::fromInt(1);
    root.member("list").append(DynamicValue::fromByteArray("y"));
    root.member("list").append(DynamicValue::fromInt(3));
    root.member("deep").append(dict("TextHolder"));
    // A text two levels down, in an array inside a dictionary inside an array: the note that there
    // is text below has to travel all the way up to the root.
    root.member("deep").elementAt(0).member("names").append(DynamicValue::fromByteArray("w"));
    for (int i = 0; i < 2; ++i) { // a plain list: no text in it yet
        DynamicValue record = dict("TextRecord");
        record.member("n") = DynamicValue::fromInt(i);
        root.member("records").append(record);
    }

    // Each call uses a new visitor, so anything it passes over rests on what earlier visits left
    // in the tree, not on its own memory. It learns as well, so a call can affect the next one.
    const auto texts = [](DynamicValue& tree) {
        std::vector<std::string> seen;
        DynamicValueVisitor visitor;
        visitor.setLocalActions(true);
        visitor.addByteArrayRule([&seen](DynamicValue& text) { seen.push_back(text.byteArray()); });
        visitor.visit(tree);
        std::sort(seen.begin(), seen.end()); // member order follows name ids, which earlier tests may have issued
        return seen;
    };
    DynamicValueVisitor learner;
    learner.setLocalActions(true);
    // Matches no class, yet its visit has to note where texts lie, although it has no rule for
    // them itself.
    learner.addClassRule([](uint32_t) { return false; }, [](DynamicValue&) {});
    learner.visit(root);
    // A visit for a class beside the text learns the holder again from what it knew: the text it does not look
    // at must stay noted.
    DynamicValueVisitor beside;
    beside.setLocalActions(true);
    const uint32_t leaf = DynamicValueNames::idOf("TextLeaf");
    beside.addClassRule([leaf](uint32_t id) { return id == leaf; }, [](DynamicValue&) {});
    beside.visit(root);
    EXPECT_EQ(texts(root), (std::vector<std::string> { "w", "x", "y" }));
    // This holder had been learnt as having no text, so the addition has to undo that on the path
    // from the root.
    root.member("b").member("note") = DynamicValue::fromByteArray("z");
    EXPECT_EQ(texts(root), (std::vector<std::string> { "w", "x", "y", "z" }));
    // Learning once more after the edit must keep the new text noted and not bring back the
    // earlier state.
    learner.visit(root);
    EXPECT_EQ(texts(root), (std::vector<std::string> { "w", "x", "y", "z" }));
    // The same for a record in a plain list, where the knowledge may cover the list as a whole:
    // one changed record has to be enough for the list to be looked at again. The new text sorts
    // first.
    root.member("records").elementAt(1).member("note") = DynamicValue::fromByteArray("v");
    EXPECT_EQ(texts(root), (std::vector<std::string> { "v", "w", "x", "y", "z" }));
}
