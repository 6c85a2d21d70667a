/*
 * Builds a DirectedEdgeStructure over small hand-made meshes and checks the cleaned mesh, the
 * logged warnings and the links between half-edges. The build edits the mesh's arrays and counts,
 * while each fixture keeps its own vectors as the reference to compare with. rows() is the table
 * shared by two tests: one checks results and sends the fixtures that lost nothing to an external
 * script, the other checks that per-face values travel with their faces. Half-edge h belongs to
 * face h / 3 and starts at that face's corner h % 3; -1 stands for no half-edge.
 */
#include "baking/src/DirectedEdgeStructure.h"
#include "baking/tests/support/AlignedMesh.h"
#include "baking/tests/support/LogCapture.h"
#include "baking/tests/support/Oracle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using Baking::DirectedEdgeStructure;

// Adds w = 1 to each point, as the mesh stores four floats per vertex; floats left over after the
// last whole triple are dropped.
std::vector<float> withW(const std::vector<float>& xyz)
{
    std::vector<float> p;
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
        p.insert(p.end(), { xyz[i], xyz[i + 1], xyz[i + 2], 1.0f });
    return p;
}

QString warning(const char* text)
{
    return QStringLiteral("1|Mesh sanity check|") + text;
}

// Every directed edge occurs once and its reverse once, so the twelve half-edges pair up
// completely.
const std::vector<float> kTetra { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 };
const std::vector<std::uint32_t> kTetraFaces { 0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3 };

// A cone of four faces around the apex 0 over the ring first … first + 3 at height z, facing away from the
// axis; `up` picks the winding that faces outwards for a cone above or below the apex.
void addCone(std::vector<float>& xyz, std::vector<std::uint32_t>& faces, float z, bool up)
{
    // Taken before the ring is appended, so it is the index of the ring's first vertex.
    const auto first = std::uint32_t(xyz.size() / 3);
    const float ring[4][2] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    for (const auto& r : ring)
        xyz.insert(xyz.end(), { r[0], r[1], z });
    // The modulo closes the ring: the last face joins first + 3 back to first.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t a = first + i;
        const std::uint32_t b = first + (i + 1) % 4;
        if (up)
            faces.insert(faces.end(), { 0, b, a });
        else
            faces.insert(faces.end(), { 0, a, b });
    }
}

// Cones over and under one shared vertex 0, at heights 1, -2, 3 and so on. The heights differ, so
// the rings share no vertex and the apex is the only contact.
struct Cones
{
    std::vector<float> xyz { 0, 0, 0 };
    std::vector<std::uint32_t> faces;
    explicit Cones(int count)
    {
        for (int i = 0; i < count; ++i)
            addCone(xyz, faces, float(i + 1) * (i % 2 ? -1.0f : 1.0f), i % 2 == 0);
    }
};

// One input mesh with what the build must leave: the log lines in order, and the vertex and face
// counts after cleaning. `check` may be empty when these say enough.
struct Row
{
    const char* name;
    std::vector<float> xyz;
    std::vector<std::uint32_t> faces;
    QStringList log;
    std::uint32_t vertexCount;
    std::uint32_t faceCount;
    std::function<void(const AlignedMesh&, const DirectedEdgeStructure&)> check;
};

std::vector<Row> rows()
{
    const Cones two(2);
    const Cones three(3);
    // Five faces go in and three come out: both copies of the repeated face are removed, not just
    // the extra one. The second list adds the same three corners in the reverse order.
    std::vector<std::uint32_t> laminaSame = kTetraFaces;
    laminaSame.insert(laminaSame.end(), { 0, 2, 1 });
    std::vector<std::uint32_t> laminaOpposite = kTetraFaces;
    laminaOpposite.insert(laminaOpposite.end(), { 0, 1, 2 });
    // Shared by the fixtures in which two fans meet at one vertex: one neighbourhood is split and
    // one vertex is added.
    const QStringList pinch { warning("Detected and corrected 1 incorrect neighborhoods. This is most likely due to "
                                      "parts of the mesh joined by a single vertex"),
        warning("Detected and corrected 1 non manifold vertices.") };
    // A vertex where several fans meet gets one copy for each fan after the first. The three cones
    // have 1 + 3 * 4 = 13 vertices and need two copies, hence 15; the bow-tie goes from 5 to 6.
    return {
        { "closed tetrahedron", kTetra, kTetraFaces, {}, 4, 4,
            [](const AlignedMesh&, const DirectedEdgeStructure& edges) {
                for (const auto& h : edges.halfEdges())
                    EXPECT_NE(h.twin, -1);
                for (int v = 0; v < 4; ++v)
                    EXPECT_NE(edges.prevTwin(edges.firstHalfEdge(v)), -1) << "no border vertex";
            } },
        { "single triangle", { 0, 0, 0, 1, 0, 0, 0, 1, 0 }, { 0, 1, 2 }, {}, 3, 1,
            [](const AlignedMesh&, const DirectedEdgeStructure& edges) {
                for (const auto& h : edges.halfEdges())
                    EXPECT_EQ(h.twin, -1);
                // Half-edge 1 is the one that leaves corner 1 of the only face.
                EXPECT_EQ(edges.firstHalfEdge(1), 1);
            } },
        { "face repeated with its orientation", kTetra, laminaSame,
            { warning("Detected and removed 2 lamina faces."),
                warning("In total, 2 faces were removed while cleaning the mesh.") },
            4, 3,
            [](const AlignedMesh& mesh, const DirectedEdgeStructure&) {
                // The last face filled the first slot.
                EXPECT_EQ(mesh.faceList(), (std::vector<std::uint32_t> { 1, 2, 3, 0, 1, 3, 0, 3, 2 }));
            } },
        { "face repeated the other way round", kTetra, laminaOpposite,
            { warning("Detected and removed 2 lamina faces."),
                warning("In total, 2 faces were removed while cleaning the mesh.") },
            4, 3, {} },
        { "face with a repeated index, its vertex isolated", { 0, 0, 0, 1, 0, 0, 7, 7, 7, 0, 1, 0 },
            { 0, 1, 3, 2, 2, 1 },
            { warning("Detected and removed 1 isolated vertices."),
                warning("In total, 1 faces were removed while cleaning the mesh."),
                warning("Detected and removed 1 isolated vertices.") },
            3, 1,
            [](const AlignedMesh& mesh, const DirectedEdgeStructure&) {
                // The last vertex filled the hole; the last face went without moving anything.
                EXPECT_EQ(mesh.faceList(), (std::vector<std::uint32_t> { 0, 1, 2 }));
                // Float 9 is the y of vertex 2 (4 * 2 + 1). It was 7 and is now the 1 of the
                // former vertex 3, so the position moved along with the index.
                EXPECT_EQ(mesh.positionList()[9], 1.0f);
            } },
        { "corners closer than 1e-5", { 0, 0, 0, 1, 0, 0, 0, 1, 0, 1.000004f, 0.000004f, -0.000004f },
            { 0, 1, 2, 0, 1, 3 },
            { warning("Detected and removed 1 isolated vertices."),
                warning("In total, 1 faces were removed while cleaning the mesh."),
                warning("Detected and removed 1 isolated vertices.") },
            3, 1, {} },
        { "two faces on one directed edge", { 0, 0, 0, 1, 0, 0, 0.5f, 1, 0, 0.5f, 0, 1, 0.5f, -1, 0 },
            { 0, 1, 2, 0, 1, 3, 1, 0, 4 },
            { warning("Detected and corrected 1 duplicated edges."),
                warning("Detected and removed 1 isolated edges.") },
            7, 3,
            [](const AlignedMesh& mesh, const DirectedEdgeStructure& edges) {
                // The face in the plane of the third keeps the edge; the upright one moves to copies.
                EXPECT_EQ(mesh.faceList(), (std::vector<std::uint32_t> { 0, 1, 2, 5, 6, 3, 1, 0, 4 }));
                // Half-edge 0 runs from 0 to 1 and half-edge 6 from 1 to 0, so the two coplanar
                // faces are the ones that get paired.
                EXPECT_EQ(edges.twin(0), 6);
                // Vertices 5 and 6 start at floats 20 and 24; their x values show them to be
                // copies of vertices 0 and 1.
                EXPECT_EQ(mesh.positionList()[20], 0.0f);
                EXPECT_EQ(mesh.positionList()[24], 1.0f);
            } },
        { "face whose three edges belong to others",
            { 0, 0, 0, 1, 0, 0, 0.5f, 1, 0, 0.5f, -1, 0.1f, 1.2f, 0.8f, 0.1f, -0.2f, 0.8f, 0.1f },
            { 0, 1, 3, 1, 2, 4, 2, 0, 5, 0, 1, 2 },
            // Without it, its three corners each join two faces that share no edge there.
            { warning("In total, 1 faces were removed while cleaning the mesh."),
                warning("Detected and corrected 3 incorrect neighborhoods. This is most likely due to parts of the "
                        "mesh joined by a single vertex"),
                warning("Detected and corrected 3 non manifold vertices.") },
            9, 3, {} },
        { "bow-tie", { 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0 }, { 0, 1, 2, 0, 3, 4 }, pinch, 6, 2,
            [](const AlignedMesh& mesh, const DirectedEdgeStructure& edges) {
                // Half-edge 5 runs from 4 back to the shared corner and now targets the copy,
                // vertex 5. The face list still names vertex 0 there, and the copy has no first
                // half-edge, so code that needs the split must read targets and not faces.
                EXPECT_EQ(edges.firstHalfEdge(5), -1);
                EXPECT_EQ(edges.target(5), 5);
                EXPECT_EQ(edges.target(3), 3);
                EXPECT_EQ(edges.firstHalfEdge(0), 0);
                EXPECT_EQ(mesh.faceList(), (std::vector<std::uint32_t> { 0, 1, 2, 0, 3, 4 }));
            } },
        { "two cones touching at the apex", two.xyz, two.faces, pinch, 10, 8, {} },
        { "three cones at one apex", three.xyz, three.faces,
            { warning("Detected and corrected 1 incorrect neighborhoods. This is most likely due to parts of the mesh "
                      "joined by a single vertex"),
                warning("Detected and corrected 2 non manifold vertices.") },
            15, 12, {} },
    };
}

// Checks what must hold after any build: three half-edges per face, one record per vertex, targets
// within the vertex count, and twins that point back at each other. A failed ASSERT leaves only
// this function; the calling test goes on.
void expectConsistent(const AlignedMesh& mesh, const DirectedEdgeStructure& edges)
{
    ASSERT_EQ(edges.halfEdges().size(), 3 * std::size_t(mesh.faceCount));
    ASSERT_EQ(edges.vertices().size(), std::size_t(mesh.vertexCount));
    for (std::size_t h = 0; h < edges.halfEdges().size(); ++h) {
        const auto& half = edges.halfEdges()[h];
        ASSERT_GE(half.target, 0);
        ASSERT_LT(std::uint32_t(half.target), mesh.vertexCount);
        if (half.twin != -1) {
            EXPECT_EQ(edges.twin(half.twin), std::int32_t(h));
        }
    }
    // A vertex may have no first half-edge, as the bow-tie's copy shows, so -1 is skipped.
    for (const auto& v : edges.vertices())
        if (v.firstHalfEdge != -1) {
            ASSERT_LT(std::size_t(v.firstHalfEdge), edges.halfEdges().size());
        }
}

// Makes one JSON row from the first `take` values of every `stride`; with 4 and 3 it drops w.
// `take` must not exceed `stride`, or the last row would read past the end.
QJsonArray numbers(const std::vector<float>& values, int stride, int take)
{
    QJsonArray rows;
    for (std::size_t i = 0; i + std::size_t(stride) <= values.size(); i += std::size_t(stride)) {
        QJsonArray row;
        for (int k = 0; k < take; ++k)
            row << double(values[i + std::size_t(k)]);
        rows << row;
    }
    return rows;
}

TEST(HalfEdges, CleaningAndFansOfEveryFixture)
{
    QJsonArray fanCases;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        AlignedMesh mesh(withW(row.xyz), row.faces);
        // Kept from before the build, to show further down that a mesh without warnings stays in
        // the very same arrays.
        const float* positions = mesh.positions;
        const std::uint32_t* faces = mesh.faces;
        DirectedEdgeStructure edges;
        LogCapture log;
        mesh.build(edges);
        EXPECT_EQ(log.lines, row.log);
        EXPECT_EQ(mesh.vertexCount, row.vertexCount);
        EXPECT_EQ(mesh.faceCount, row.faceCount);
        expectConsistent(mesh, edges);
        if (row.log.isEmpty()) {
            EXPECT_EQ(mesh.positions, positions);
            EXPECT_EQ(mesh.faces, faces);
            EXPECT_EQ(mesh.faceList(), row.faces);
        }
        if (row.check)
            row.check(mesh, edges);
        // Without duplicated faces or edges, the cleaned mesh is the fixture: networkx counts its fans.
        if (!row.log.join('\n').contains("removed")) {
            QJsonArray faceRows;
            for (std::size_t i = 0; i < row.faces.size(); i += 3)
                faceRows << QJsonArray { int(row.faces[i]), int(row.faces[i + 1]), int(row.faces[i + 2]) };
            const std::vector<float> all = mesh.positionList();
            // Nothing was removed from these meshes, so the input vertices keep their places and
            // what follows them was added by the build. The bow-tie has 15 / 3 * 4 = 20 input
            // floats out of 24, which leaves one appended vertex.
            const std::size_t originalFloats = row.xyz.size() / 3 * 4;
            fanCases << QJsonObject { { "name", row.name }, { "faces", faceRows },
                { "positions", numbers(withW(row.xyz), 4, 3) },
                { "appended",
                    numbers(std::vector<float>(all.begin() + std::ptrdiff_t(originalFloats), all.end()), 4, 3) } };
        }
    }
    // The tetrahedron, the single triangle, the bow-tie and the two cone fixtures. A new fixture
    // whose log does not contain "removed" changes this number.
    EXPECT_EQ(fanCases.size(), 5);
    expectOracleAgrees("fan_oracle.py", fanCases);
}

// A per-face value (the mesh a gathered face came from) stays with its face through removals and detaching:
// every face left carries the value of the original face whose corners it has.
TEST(HalfEdges, PerFaceValuesFollowTheirFaces)
{
    // Counts the faces that ended up at another index; with none, the test would pass without
    // having tested a move.
    int compacted = 0;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const std::vector<float> original = withW(row.xyz);
        AlignedMesh mesh(original, row.faces);
        std::vector<std::int32_t> values;
        // Face f carries 10 * f + 7: dividing by 10 gives the face back, and the final 7 exposes a
        // value that is not one of these. Face 3 carries 37.
        for (std::size_t f = 0; f < row.faces.size() / 3; ++f)
            values.push_back(std::int32_t(10 * f + 7));
        DirectedEdgeStructure edges;
        LogCapture log;
        // The build rearranges the values in place, in step with the faces, so only the first
        // faceCount entries are read afterwards.
        mesh.build(edges, values.data());
        for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
            const std::int32_t value = values[f];
            ASSERT_EQ(value % 10, 7);
            const std::size_t from = std::size_t(value / 10);
            compacted += from != f ? 1 : 0;
            // Compares positions and not indices, because cleaning renumbers vertices and
            // detaching points faces at copies. The corners must also keep their order within the
            // face.
            for (int k = 0; k < 3; ++k) {
                const float* now = mesh.positions + 4 * std::size_t(mesh.faces[3 * f + std::uint32_t(k)]);
                const float* was = original.data() + 4 * std::size_t(row.faces[3 * from + std::size_t(k)]);
                EXPECT_EQ(std::vector<float>(now, now + 3), std::vector<float>(was, was + 3)) << "face " << f;
            }
        }
    }
    EXPECT_GT(compacted, 0) << "some fixture moves faces";
}

TEST(HalfEdges, FacesConflictingWithSeveralOthersStayConsistent)
{
    // Four faces on the directed edge (0, 1) and three on (1, 0), fanned around the x axis at several angles,
    // and one more face that repeats two of their edges.
    std::vector<float> xyz { 0, 0, 0, 1, 0, 0 };
    std::vector<std::uint32_t> faces;
    for (int k = 0; k < 7; ++k) {
        // The last angle is 0.9 * 6 = 5.4, short of a full turn, so no two faces lie on top of
        // each other.
        const float angle = 0.9f * float(k);
        xyz.insert(xyz.end(), { 0.5f, std::cos(angle), std::sin(angle) });
        const auto apex = std::uint32_t(2 + k);
        if (k < 4)
            faces.insert(faces.end(), { 0, 1, apex });
        else
            faces.insert(faces.end(), { 1, 0, apex });
    }
    // The first fan face (0, 1, 2) again, starting from its second corner.
    faces.insert(faces.end(), { 1, 2, 0 });
    // Runs from 1 to 5 just as face (0, 1, 5) does, and from 2 to 1 against the direction of face
    // (0, 1, 2).
    faces.insert(faces.end(), { 2, 1, 5 });
    AlignedMesh mesh(withW(xyz), faces);
    DirectedEdgeStructure edges;
    LogCapture log;
    mesh.build(edges);
    expectConsistent(mesh, edges);
    // Only a lower bound, the 2 + 7 vertices given; the number of copies is not pinned down here.
    EXPECT_GE(mesh.vertexCount, 9u);
    EXPECT_TRUE(log.lines.join('\n').contains("duplicated edges.")) << log.lines.join('\n').toStdString();

    edges.clear();
    EXPECT_TRUE(edges.halfEdges().empty());
    EXPECT_TRUE(edges.vertices().empty());
}

TEST(HalfEdges, QueriesFollowTheNumbering)
{
    // Steps stay inside the triangle: face 2 owns half-edges 6, 7 and 8, so the one after 8 is 6,
    // and two steps forward equal one step back.
    const struct
    {
        std::int32_t h, next, prev, advance2;
    } cases[] = { { 0, 1, 2, 2 }, { 2, 0, 1, 1 }, { 4, 5, 3, 3 }, { 8, 6, 7, 7 } };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectedEdgeStructure::next(c.h), c.next) << c.h;
        EXPECT_EQ(DirectedEdgeStructure::prev(c.h), c.prev) << c.h;
        EXPECT_EQ(DirectedEdgeStructure::advance(c.h, 2), c.advance2) << c.h;
    }
    // 3 * 3 + 1.
    EXPECT_EQ(DirectedEdgeStructure::halfEdgeOf(3, 1), 10);
    AlignedMesh mesh(withW(kTetra), kTetraFaces);
    DirectedEdgeStructure edges;
    mesh.build(edges);
    // Around vertex 0 of the tetrahedron: three faces, and the walk comes back to its start.
    const std::int32_t start = edges.firstHalfEdge(0);
    std::int32_t h = start;
    int steps = 0;
    // The limit of ten steps ends the loop even if broken links never lead back to the start.
    do {
        const auto next = edges.nextAroundVertexWithTarget(h);
        ASSERT_NE(next.halfEdge, -1);
        EXPECT_EQ(next.target, edges.target(next.halfEdge));
        // h leaves vertex 0, so the next half-edge of its face joins the other two corners and
        // cannot end at 0.
        EXPECT_NE(edges.targetOfNext(h), 0);
        h = next.halfEdge;
        ++steps;
    } while (h != start && steps < 10);
    EXPECT_EQ(steps, 3);
}

} // namespace
} // namespace Qvx::test
