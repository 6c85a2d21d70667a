// The data graph of a material stack: how a stack's layers and actions are linked, and which references to
// anchors it allows; random graphs checked against networkx.

#include "paintdata/src/DataGraph.h"

#include "LayerDocument.h"
#include "OracleProcess.h"
#include "paintdata/src/InstancesInfo.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace GraphTest {

using Uids = std::vector<uint64_t>;

// Builds the graph of one stack. The instance info lives just for this call, so what the tests
// read afterwards comes from the returned graph alone.
DataGraph build(const DataMaterialStack& stack, const DataDocument& document)
{
    const InstancesInfo info(document);
    return buildDataGraph(stack, info, 1000);
}

// The uids that the node of `uid` has edges to, in edge order.
Uids edgesOf(const DataGraph& graph, uint64_t uid)
{
    Uids targets;
    // Edges are stored as positions in the node list and turned back into uids here. A uid without
    // a node makes at() throw, so a node missing from the graph fails the test instead of looking
    // like a node without edges.
    for (uint32_t k : graph->nodes.at(graph->indexOfUid.at(uid)).edges)
        targets.push_back(graph->nodes[k].uid);
    return targets;
}

// The uids with an edge to `uid`, ascending.
Uids edgesTo(const DataGraph& graph, uint64_t uid)
{
    // Edges are kept at their source, so finding the incoming ones takes a scan of every node. The
    // result is sorted because the node order depends on the visit; expected lists must be sorted
    // too.
    Uids sources;
    for (const DataGraph_::Node& node : graph->nodes)
        for (uint32_t k : node.edges)
            if (graph->nodes[k].uid == uid)
                sources.push_back(node.uid);
    std::sort(sources.begin(), sources.end());
    return sources;
}

// Tells two kinds of nothing apart. A stack without content still gives a valid graph that knows
// its stack's uid, while an empty handle gives uid 0. Both refuse references and offer no anchors.
TEST(DataGraph, EmptyStacksAndEmptyHandlesAllowNothing)
{
    LayerDocument d;
    DataMaterialStack& stack = d.addMaterialStack();
    stack.stack.reset();
    const DataGraph graph = build(stack, *d.document);
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->nodes.empty());
    EXPECT_EQ(dataGraphStackUid(graph), stack.uid);
    EXPECT_FALSE(canReference(stack, stack, graph));
    EXPECT_TRUE(availableAnchors(stack, graph).empty());

    // A default-constructed handle holds no graph; the query functions have to accept it without
    // reading through it.
    DataGraph none;
    DataActionFill fill;
    DataActionAnchor anchor;
    EXPECT_FALSE(canReference(fill, anchor, none));
    EXPECT_FALSE(tryAddReference(fill, anchor, none));
    EXPECT_TRUE(availableAnchors(fill, none).empty());
    EXPECT_TRUE(dataGraphAnchors(none).empty());
    EXPECT_EQ(dataGraphStackUid(none), 0u);
}

// A reference adds an edge from the fill to the anchor, so it is refused when the anchor already
// reaches the fill. Both layer orders are built to show that the position of the layers decides.
TEST(DataGraph, FillMayReferenceOnlyAnchorsItDoesNotFeed)
{
    for (bool fillLayerFirst : { true, false }) {
        SCOPED_TRACE(fillLayerFirst ? "fill layer first" : "anchor layer first");
        LayerDocument d;
        DataMaterialStack& stack = d.addMaterialStack();
        DataLayerColor& first = d.color(*stack.stack);
        DataLayerColor& second = d.color(*stack.stack);
        DataLayerColor& fillLayer = fillLayerFirst ? first : second;
        DataLayerColor& anchorLayer = fillLayerFirst ? second : first;
        DataActionFill& fill = d.addAction<DataActionFill>(d.actionsOf(fillLayer));
        DataActionAnchor& anchor = d.addAction<DataActionAnchor>(d.actionsOf(anchorLayer));

        DataGraph graph = build(stack, *d.document);
        // The later item is visited first and lies above: the first layer reads what the second made.
        EXPECT_EQ(edgesOf(graph, stack.uid), Uids { second.uid });
        // With the fill in the first layer, the edges run from the stack to the second layer, its
        // anchor, the first layer and then the fill. An edge from the fill back to the anchor
        // would close a loop. In the other order the anchor lies further along than the fill, and
        // the reference is accepted.
        EXPECT_EQ(canReference(fill, anchor, graph), !fillLayerFirst);
        EXPECT_EQ(availableAnchors(fill, graph), fillLayerFirst ? Uids {} : Uids { anchor.uid });
        EXPECT_EQ(dataGraphAnchors(graph), Uids { anchor.uid });
        // A node may not refer to itself, and a uid without a node is refused rather than reported
        // as an error.
        EXPECT_FALSE(canReference(fill, fill, graph));
        EXPECT_FALSE(canReference(fill.uid, 123456, *graph));
    }
}

// Instancing a layer sets its content apart: the fill and anchor inside it may be linked, as may
// the pair outside, but no pair across the border.
TEST(DataGraph, ReferencesDoNotCrossTheBoundaryOfAnInstancedLayer)
{
    LayerDocument d;
    DataMaterialStack& stack = d.addMaterialStack();
    DataLayerColor& outside = d.color(*stack.stack);
    DataLayerColor& repeated = d.color(*stack.stack);
    d.instance(*stack.stack, repeated.uid);
    // In both layers the anchor is added before the fill, so the fill is visited first and the
    // order within a layer allows the reference.
    DataActionAnchor& innerAnchor = d.addAction<DataActionAnchor>(d.actionsOf(repeated));
    DataActionFill& innerFill = d.addAction<DataActionFill>(d.actionsOf(repeated));
    DataActionAnchor& outerAnchor = d.addAction<DataActionAnchor>(d.actionsOf(outside));
    DataActionFill& outerFill = d.addAction<DataActionFill>(d.actionsOf(outside));

    const DataGraph graph = build(stack, *d.document);
    EXPECT_TRUE(canReference(innerFill, innerAnchor, graph));
    EXPECT_TRUE(canReference(outerFill, outerAnchor, graph));
    EXPECT_FALSE(canReference(outerFill, innerAnchor, graph));
    // Going by the order of the layers alone this pair would be accepted, as in the anchor layer
    // first case of the previous test, so it is the boundary that refuses it.
    EXPECT_FALSE(canReference(innerFill, outerAnchor, graph));
    EXPECT_EQ(availableAnchors(innerFill, graph), Uids { innerAnchor.uid });
}

TEST(DataGraph, AcceptedReferencesConstrainLaterOnes)
{
    // Anchor n reads action x; fill f is read by anchor y. After f -> n, the edge x -> y would close the
    // loop x -> y -> f -> n -> x.
    LayerDocument d;
    DataActionFill f, x;
    DataActionAnchor n, y;
    // The actions belong to no stack. The edges below go by uid alone, so each action needs a
    // distinct one, and the document serves just to hand them out.
    for (DataObjectBase* o : std::initializer_list<DataObjectBase*> { &f, &x, &n, &y })
        o->uid = d.next();
    DataGraph graph = makeAnalysisRecord<DataGraph_>();
    graph->addEdge(n.uid, x.uid, 0);
    graph->addEdge(y.uid, f.uid, 0);
    // Accepted at this point, because y leads to f and f leads nowhere yet. Asking adds no edge,
    // so the same question can be put again below.
    EXPECT_TRUE(canReference(x, y, graph));
    // Unlike canReference, this stores the edge when it accepts, and the next question is judged
    // with it in place.
    EXPECT_TRUE(tryAddReference(f, n, graph));
    EXPECT_EQ(edgesOf(graph, f.uid), Uids { n.uid });
    EXPECT_FALSE(tryAddReference(x, y, graph));
    // A refused reference must leave the graph as it was.
    EXPECT_TRUE(edgesOf(graph, x.uid).empty());
}

// The last argument of addEdge is the scope of the target node, and 0 means that the caller does
// not know it. A known scope replaces 0, and a later 0 does not erase it, so it makes no
// difference whether a reference or the visit meets an anchor first.
TEST(DataGraph, NodesTakeTheirScopeFromTheirOwnVisit)
{
    DataGraph_ graph;
    graph.addEdge(1, 2, 0); // a reference to anchor 2 met before the anchor
    EXPECT_EQ(graph.nodes[graph.indexOfUid.at(2)].scope, 0u);
    graph.addEdge(3, 2, 7); // its own visit
    EXPECT_EQ(graph.nodes[graph.indexOfUid.at(2)].scope, 7u);
    graph.addEdge(4, 2, 0);
    EXPECT_EQ(graph.nodes[graph.indexOfUid.at(2)].scope, 7u);
    // An edge from a node to itself is stored and creates one node, not two, which makes five
    // nodes for the uids 1 to 5.
    graph.addEdge(5, 5, 0);
    EXPECT_EQ(graph.nodes[graph.indexOfUid.at(5)].edges.size(), 1u);
    EXPECT_EQ(graph.nodes.size(), 5u);
}

// Actions are visited from the last added to the first. The group has two edges, first into its
// content and then on to the action after it, and the chain inside the group ends without an edge
// back out.
TEST(DataGraph, ActionGroupsLinkTheirFirstSubActionAndTheNextAction)
{
    LayerDocument d;
    DataMaterialStack& stack = d.addMaterialStack();
    DataLayerColor& layer = d.color(*stack.stack);
    DataStackActions& actions = d.actionsOf(layer);
    DataActionAnchor& after = d.addAction<DataActionAnchor>(actions); // visited last
    DataActionGroup& group = d.addAction<DataActionGroup>(actions);
    DataActionAnchor& before = d.addAction<DataActionAnchor>(actions); // visited first
    DataActionFill& lastInside = d.addAction<DataActionFill>(d.subStackOf(group));
    DataActionAnchor& firstInside = d.addAction<DataActionAnchor>(d.subStackOf(group));

    const DataGraph graph = build(stack, *d.document);
    EXPECT_EQ(edgesOf(graph, before.uid), Uids { group.uid });
    // The order matters: the content is linked before the following action.
    EXPECT_EQ(edgesOf(graph, group.uid), (Uids { firstInside.uid, after.uid }));
    EXPECT_EQ(edgesOf(graph, firstInside.uid), Uids { lastInside.uid });
    EXPECT_TRUE(edgesOf(graph, lastInside.uid).empty());
    // Anchors are listed in the order of the visit, so the one inside the group comes between the
    // two outside it.
    EXPECT_EQ(dataGraphAnchors(graph), (Uids { before.uid, firstInside.uid, after.uid }));
}

// The layer below gets an edge from the end of the upper layer's content and, where the mask
// produced nodes, one from the end of the mask.
TEST(DataGraph, NextLayerReadsTheContentAndMaskEnds)
{
    struct Case
    {
        const char* name;
        // A separator makes no node, so a mask holding nothing else has no end to link.
        bool maskAnchor; // the mask holds an anchor (else only a plain separator)
        // The ends then come from the child, seen through the folder: the folder itself must not
        // show up as a source.
        bool folder; // the upper layer is a folder with one child
    };
    for (const Case& c : { Case { "mask with an anchor", true, false }, Case { "mask without nodes", false, false },
             Case { "folder", false, true } }) {
        SCOPED_TRACE(c.name);
        LayerDocument d;
        DataMaterialStack& stack = d.addMaterialStack();
        DataLayerColor& lower = d.color(*stack.stack);
        uint64_t contentEnd = 0;
        // Stays 0 when the mask yields no node, and then no second edge is expected.
        uint64_t maskEnd = 0;
        if (c.folder) {
            DataLayerGroup& folder = d.group(*stack.stack);
            DataLayerColor& child = d.color(*folder.subStack);
            contentEnd = d.addAction<DataActionAnchor>(d.actionsOf(child)).uid;
            maskEnd = d.addAction<DataActionAnchor>(d.maskOf(child)).uid;
        } else {
            DataLayerColor& upper = d.color(*stack.stack);
            contentEnd = d.addAction<DataActionAnchor>(d.actionsOf(upper)).uid;
            if (c.maskAnchor)
                maskEnd = d.addAction<DataActionAnchor>(d.maskOf(upper)).uid;
            else
                d.addAction<DataActionSeparator>(d.maskOf(upper));
        }
        const DataGraph graph = build(stack, *d.document);
        Uids expected { contentEnd };
        if (maskEnd)
            expected.push_back(maskEnd);
        // edgesTo returns its uids ascending, so the expected ones must be in the same order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(edgesTo(graph, lower.uid), expected);
    }
}

// The actions are visited as fill, filter, anchor. Each one's references become edges ahead of the
// edge to the next action, and an unbound source adds none.
TEST(DataGraph, FillsAndFiltersReadTheirReferencedAnchors)
{
    LayerDocument d;
    DataMaterialStack& stack = d.addMaterialStack();
    DataLayerColor& layer = d.color(*stack.stack);
    DataStackActions& actions = d.actionsOf(layer);
    DataActionAnchor& anchor = d.addAction<DataActionAnchor>(actions);
    DataActionFilterProcedural& filter = d.addAction<DataActionFilterProcedural>(actions);
    DataActionFill& fill = d.addAction<DataActionFill>(actions);
    d.referThroughProcedural(fill, anchor.uid);
    d.referTo(fill, 0); // unbound: no edge
    d.referFromFilter(filter, 4242); // an anchor of another stack gets a node without scope

    const DataGraph graph = build(stack, *d.document);
    // A fill's sources are read before the next action down is linked.
    EXPECT_EQ(edgesOf(graph, fill.uid), (Uids { anchor.uid, filter.uid }));
    // The uid 4242 belongs to nothing in this stack, yet it has a node, so code walking the nodes
    // cannot assume that each one is an object of the stack.
    EXPECT_EQ(edgesOf(graph, filter.uid), (Uids { 4242, anchor.uid }));
    EXPECT_TRUE(canReference(fill, anchor, graph)); // the same edge again closes no cycle
}

// Duplicated uids (a folder and a layer inside it sharing one) link the chain ends in a loop; the build must
// still finish.
TEST(DataGraph, DuplicatedUidsDoNotStopTheBuild)
{
    LayerDocument d;
    DataMaterialStack& stack = d.addMaterialStack();
    d.color(*stack.stack); // visited after the folder: resolves the folder's chain
    DataLayerGroup& folder = d.group(*stack.stack);
    DataLayerGroup& inner = d.group(*folder.subStack);
    DataLayerColor& twin = d.color(*inner.subStack);
    // Set before the build. Since indexOfUid maps a uid to a single node, the folder and the layer
    // inside it then share that node.
    twin.uid = folder.uid;
    // Returning at all is the main check here: following the chain ends without noticing the loop
    // would never finish.
    const DataGraph graph = build(stack, *d.document);
    EXPECT_TRUE(graph->indexOfUid.count(folder.uid));
}

// Compares canReference with an independent answer for each ordered pair of nodes in sixty random
// graphs, covering reachability and scopes together.
TEST(DataGraph, RandomGraphsAgreeWithReachabilityByNetworkx)
{
    if (!oracleAvailable())
        GTEST_SKIP() << "no networkx for " << systemPython;
    constexpr int graphs = 60;
    // A fixed seed with plain modulo draws gives the same graphs on every platform; the standard
    // library's distributions would not promise that.
    std::mt19937 random(7);
    std::vector<DataGraph_> built(graphs);
    nlohmann::json input = nlohmann::json::array();
    for (int g = 0; g < graphs; ++g) {
        const int nodes = 2 + static_cast<int>(random() % 30);
        // Between none and twice as many edges as the node range. Nodes arise from edges alone, so
        // a graph may hold fewer nodes than drawn, or none.
        const int edges = static_cast<int>(random() % (2 * nodes + 1));
        DataGraph_& graph = built[g];
        for (int k = 0; k < edges; ++k) {
            const uint64_t from = 100 + random() % nodes;
            const uint64_t to = 100 + random() % nodes;
            // About a quarter of the edges give their target the scope 1 or 2, the others leave it
            // unknown. Repeated edges and edges from a node to itself can occur as well.
            graph.addEdge(from, to, random() % 4 == 0 ? 1 + random() % 2 : 0);
        }
        nlohmann::json description { { "nodes", nlohmann::json::array() }, { "edges", nlohmann::json::array() } };
        // Described after the last edge is in, when the scopes are final. The nodes go out in
        // their stored order, which is what lets the oracle's answers be read by the positions a
        // and b below.
        for (const DataGraph_::Node& node : graph.nodes) {
            description["nodes"].push_back({ node.uid, node.scope });
            for (uint32_t k : node.edges)
                description["edges"].push_back({ node.uid, graph.nodes[k].uid });
        }
        input.push_back(description);
    }
    const nlohmann::json expected = runOracle("reach_oracle.py", input);
    // Fatal, because the loop indexes the answers by graph.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(graphs));
    int allowed = 0;
    int refused = 0;
    for (int g = 0; g < graphs; ++g) {
        const DataGraph_& graph = built[g];
        for (std::size_t a = 0; a < graph.nodes.size(); ++a) {
            for (std::size_t b = 0; b < graph.nodes.size(); ++b) {
                const bool answer = canReference(graph.nodes[a].uid, graph.nodes[b].uid, graph);
                EXPECT_EQ(answer, expected[g][a][b].get<bool>())
                    << "graph " << g << ": " << graph.nodes[a].uid << " -> " << graph.nodes[b].uid;
                // Picks the counter by the answer and increments it.
                ++(answer ? allowed : refused);
            }
        }
    }
    // Both answers must occur often, or a canReference that nearly always said the same could
    // agree with the oracle without proving much.
    EXPECT_GT(allowed, 1000);
    EXPECT_GT(refused, 1000);
}

} // namespace GraphTest
