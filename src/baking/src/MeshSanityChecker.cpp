/*
 * Cleans an indexed triangle mesh in place until a map can give each directed edge a single owning
 * face. A first run drops doubled and degenerate faces and unused vertices, enters the edges in
 * the map, and settles edges claimed by several faces by comparing normals. Faces that lose an
 * edge are cut loose on copies of its vertices, so the arrays are grown once for the counted
 * copies before any face is rewritten. A second step, after the caller has listed vertices where
 * separate fans meet, gives the extra fans their own vertex. Both steps share the map, the
 * per-vertex edge counts and the caller's arrays and counts.
 */
#include "baking/src/MeshSanityChecker.h"

#include "baking/src/BakingLogger.h"
#include "utils/src/AlignedBuffer.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace Qvx::Baking {

namespace {

const char* const kSource = "Mesh sanity check";

QString text(const char* piece)
{
    return QCoreApplication::translate("MeshSanityChecker", piece);
}

void warn(const QString& message)
{
    logger().warning(kSource) << message.toUtf8().constData();
}

// A face with its corners turned so that the smallest index comes first; the orientation is kept.
struct FaceKey
{
    std::uint32_t a, b, c;
    bool operator==(const FaceKey& other) const { return a == other.a && b == other.b && c == other.c; }
};

struct FaceKeyHash
{
    // XOR ignores order, so a face and its mirrored twin get the same hash; operator== tells them
    // apart.
    std::size_t operator()(const FaceKey& key) const { return std::size_t(key.a ^ key.b ^ key.c); }
};

// A face together with one directed edge it has but does not own in the map. The same record
// serves for edges still to be settled and for those already lost.
struct EdgeConflict
{
    EdgeKey edge;
    std::uint32_t face = 0;
};

// A fan of faces around a vertex that is to get its own copy of that vertex. The edges listed are
// directed ones that start or end there.
struct ExtraFan
{
    std::uint32_t vertex = 0;
    std::vector<EdgeKey> edges;
};

// Starts at 4 and doubles, so 5 gives 8 and 0 gives 4.
std::size_t powerOfTwoAtLeast(std::size_t n)
{
    std::size_t size = 4;
    while (size < n)
        size *= 2;
    return size;
}

// Replaces the array by one of `newCount` elements holding the first `keep`; the old one is freed.
template <typename T> bool reallocate(T*& array, std::size_t keep, std::size_t newCount, int perVertex)
{
    const std::size_t bytes = newCount * std::size_t(perVertex) * sizeof(T);
    // At least 16 bytes are requested, so an empty array still gets a block of its own. If the
    // allocation fails, the old array stays in place.
    T* grown = static_cast<T*>(alignedAlloc(std::max<std::size_t>(bytes, 16), 16));
    if (!grown)
        return false;
    // The smaller of the two counts bounds the copy, since the new array may be shorter than the
    // old one.
    if (array && keep > 0)
        std::memcpy(grown, array, std::min(keep, newCount) * std::size_t(perVertex) * sizeof(T));
    alignedFree(array);
    array = grown;
    return true;
}

} // namespace

// Holds references to the caller's pointers and counts, so a reallocated array or a changed count
// is seen by the caller at once. The optional arrays may be missing at either level: the outer
// pointer may be null, or the pointer it leads to.
struct MeshSanityChecker::Impl_
{
    DirectedEdgeMap& map;
    float*& positions;
    std::uint32_t& vertexCount;
    std::uint32_t*& faces;
    std::uint32_t& faceCount;
    float*& normals;
    std::uint32_t** extra3;
    float** extra2;
    std::int32_t* perFace;

    // For each vertex, how many directed edges in the map start or end there. A face that owns its
    // edges adds two at each corner, so a vertex inside six such faces counts 12.
    std::vector<std::uint32_t> edgeEndCount;
    // Must be ascending and free of duplicates: removeFaces stops at the first slot past the end
    // and subtracts the list's size from the face count.
    std::vector<std::uint32_t> facesToRemove;
    std::vector<EdgeConflict> singleConflicts;
    // Each group holds two records whose faces are detached together and share their vertex
    // copies: either two lost edges of one face, or two faces on opposite sides of one edge.
    std::vector<std::vector<EdgeConflict>> groups;
    // Faces to be cut loose along one edge, with a new vertex for each of its ends.
    std::vector<EdgeConflict> isolatedEdges;
    std::vector<ExtraFan> extraFans;
    // Not filled here; the caller writes it through the accessor before asking for the split.
    std::vector<std::uint32_t> nonManifoldVertices;
    std::uint32_t removedFaceTotal = 0;
    std::uint32_t removedIsolatedVertexCount = 0;
    // Next slot to fill in the grown vertex arrays, set by grow and advanced by newVertex.
    std::uint32_t nextNewVertex = 0;

    Impl_(DirectedEdgeMap& edges, float*& p, std::uint32_t& vc, std::uint32_t*& f, std::uint32_t& fc, float*& n,
        std::uint32_t** e3, float** e2, std::int32_t* pf)
        : map(edges)
        , positions(p)
        , vertexCount(vc)
        , faces(f)
        , faceCount(fc)
        , normals(n)
        , extra3(e3)
        , extra2(e2)
        , perFace(pf)
    {
    }

    std::uint32_t* face(std::uint32_t f) { return faces + 3 * std::size_t(f); }

    // The edges follow the corner order, so face (1, 2, 3) gives (1,2), (2,3) and (3,1). A
    // neighbour of the same orientation runs along a shared edge the other way, which is why
    // opposite directions do not collide in the map.
    std::array<EdgeKey, 3> faceEdges(std::uint32_t f)
    {
        const std::uint32_t* c = face(f);
        return { { { c[0], c[1] }, { c[1], c[2] }, { c[2], c[0] } } };
    }

    // The map and the counts change together, so the counts never drift from the map: a key already held by
    // another face is not taken over, and only the owner's key is erased.
    bool insertEdge(const EdgeKey& key, const EdgeEntry& entry)
    {
        if (!map.emplace(key, entry).second)
            return false;
        ++edgeEndCount[key.from];
        ++edgeEndCount[key.to];
        return true;
    }

    void eraseEdge(DirectedEdgeMap::iterator found)
    {
        // The counts are lowered first because the key is read through the iterator, which erase
        // invalidates.
        --edgeEndCount[found->first.from];
        --edgeEndCount[found->first.to];
        map.erase(found);
    }

    void eraseOwnedEdge(const EdgeKey& key, std::uint32_t f)
    {
        const auto found = map.find(key);
        if (found != map.end() && found->second.face == f)
            eraseEdge(found);
    }

    // Edges already held by another face are skipped without touching the counts, so this can be
    // called again after each change of a face's corners.
    void insertFaceEdges(std::uint32_t f)
    {
        for (const EdgeKey& key : faceEdges(f))
            insertEdge(key, { f, -1 });
    }

    // Cross product of the two edges leaving corner 0, scaled to unit length. Positions have a
    // stride of four floats, of which the first three are read.
    std::array<float, 3> faceNormal(std::uint32_t f)
    {
        const std::uint32_t* c = face(f);
        const float* p0 = positions + 4 * std::size_t(c[0]);
        const float* p1 = positions + 4 * std::size_t(c[1]);
        const float* p2 = positions + 4 * std::size_t(c[2]);
        const float u[3] = { p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2] };
        const float v[3] = { p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2] };
        std::array<float, 3> n { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& x : n)
            x /= length;
        return n;
    }

    // Near 1 when the two faces continue each other flatly with the same orientation, near -1 when
    // one folds back onto the other.
    float cosine(std::uint32_t f, std::uint32_t g)
    {
        const auto a = faceNormal(f);
        const auto b = faceNormal(g);
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    // Drops the listed faces, filling their slots from the end of the array.
    void removeFaces(bool updateMap)
    {
        if (facesToRemove.empty())
            return;
        std::vector<char> gone(faceCount, 0);
        for (std::uint32_t f : facesToRemove)
            gone[f] = 1;
        // Signed, so that it can reach -1 when no face is left.
        std::int64_t last = std::int64_t(faceCount) - 1;
        while (last >= 0 && gone[std::size_t(last)])
            --last;
        std::unordered_map<std::uint32_t, std::uint32_t> moved;
        // With 6 faces and the list {1, 4}, face 5 moves into slot 1, last then skips the dropped
        // 4 and stops at 3, and slot 4 ends the loop. Faces 0 to 3 remain. The order of the faces
        // is not kept.
        for (std::uint32_t slot : facesToRemove) {
            if (std::int64_t(slot) >= last)
                break;
            const auto from = std::uint32_t(last);
            std::memcpy(face(slot), face(from), 12);
            if (perFace)
                perFace[slot] = perFace[from];
            if (updateMap) {
                for (const EdgeKey& key : faceEdges(slot)) {
                    const auto found = map.find(key);
                    // Only entries owned by the moved face are renumbered; an edge it lost to
                    // another face keeps that owner.
                    if (found != map.end() && found->second.face == from)
                        found->second.face = slot;
                }
                moved.emplace(from, slot);
            }
            --last;
            while (last >= 0 && gone[std::size_t(last)])
                --last;
        }
        // Pending conflicts name faces by number and must follow the move. One lookup is enough,
        // since a filled slot still counts as gone and is never moved again.
        if (!moved.empty()) {
            auto follow = [&moved](EdgeConflict& record) {
                const auto found = moved.find(record.face);
                if (found != moved.end())
                    record.face = found->second;
            };
            std::for_each(singleConflicts.begin(), singleConflicts.end(), follow);
            for (auto& group : groups)
                std::for_each(group.begin(), group.end(), follow);
        }
        faceCount -= std::uint32_t(facesToRemove.size());
        removedFaceTotal += std::uint32_t(facesToRemove.size());
        facesToRemove.clear();
    }

    // Keeps the list ascending and drops repeats, which occur when several copies match the same
    // first face.
    void insertSorted(std::uint32_t f)
    {
        const auto at = std::lower_bound(facesToRemove.begin(), facesToRemove.end(), f);
        if (at == facesToRemove.end() || *at != f)
            facesToRemove.insert(at, f);
    }

    // Finds faces on the same three vertices in either orientation and drops them together with
    // the first one seen, not just the later copies. The first stays in the table after being
    // listed, so a third copy still matches it.
    void laminaPass()
    {
        std::unordered_map<FaceKey, std::uint32_t, FaceKeyHash> seen;
        seen.max_load_factor(1.0f);
        seen.reserve(powerOfTwoAtLeast(faceCount));
        for (std::uint32_t i = 0; i < faceCount; ++i) {
            const std::uint32_t* c = face(i);
            int m = 0;
            if (c[1] < c[m])
                m = 1;
            if (c[2] < c[m])
                m = 2;
            // Corners (7, 2, 5) have their smallest at position 1, giving same = {2, 5, 7} and
            // opposite = {2, 7, 5}.
            const FaceKey same { c[m], c[(m + 1) % 3], c[(m + 2) % 3] };
            const FaceKey opposite { same.a, same.c, same.b };
            const auto first = seen.find(same);
            const auto second = seen.find(opposite);
            if (first == seen.end() && second == seen.end()) {
                seen.emplace(same, i);
                continue;
            }
            insertSorted(i);
            if (first != seen.end())
                insertSorted(first->second);
            if (second != seen.end())
                insertSorted(second->second);
        }
        // Reported before the removal, because removeFaces clears the list being counted.
        if (!facesToRemove.empty())
            warn(text("Detected and removed ") + QString::number(facesToRemove.size()) + text(" lamina faces."));
        removeFaces(false);
    }

    // Compares each axis on its own with an absolute tolerance, so points 9e-6 apart on all three
    // axes still coincide.
    static bool coincide(const float* a, const float* b)
    {
        return std::fabs(a[0] - b[0]) < 1e-5f && std::fabs(a[1] - b[1]) < 1e-5f && std::fabs(a[2] - b[2]) < 1e-5f;
    }

    // Copies the position and whichever optional attributes are present. The target slot must
    // already exist in each of these arrays.
    void copyVertex(std::uint32_t from, std::uint32_t to)
    {
        std::memcpy(positions + 4 * std::size_t(to), positions + 4 * std::size_t(from), 16);
        if (normals)
            std::memcpy(normals + 3 * std::size_t(to), normals + 3 * std::size_t(from), 12);
        if (extra3 && *extra3)
            std::memcpy(*extra3 + 3 * std::size_t(to), *extra3 + 3 * std::size_t(from), 12);
        if (extra2 && *extra2)
            std::memcpy(*extra2 + 2 * std::size_t(to), *extra2 + 2 * std::size_t(from), 8);
    }

    void degenerateAndIsolatedPass()
    {
        // Lists the usable faces at each vertex. Degenerate faces are left out, so a vertex used
        // by nothing else counts as isolated.
        std::vector<boost::container::small_vector<std::uint32_t, 10>> facesOf(vertexCount);
        for (std::uint32_t i = 0; i < faceCount; ++i) {
            const std::uint32_t* c = face(i);
            const float* pa = positions + 4 * std::size_t(c[0]);
            const float* pb = positions + 4 * std::size_t(c[1]);
            const float* pc = positions + 4 * std::size_t(c[2]);
            const bool degenerate = c[0] == c[1] || c[1] == c[2] || c[0] == c[2] || coincide(pa, pb) || coincide(pc, pa)
                || coincide(pc, pb);
            if (degenerate) {
                facesToRemove.push_back(i);
                continue;
            }
            for (int k = 0; k < 3; ++k)
                facesOf[c[k]].push_back(i);
        }
        std::vector<std::uint32_t> isolated;
        for (std::uint32_t v = 0; v < vertexCount; ++v)
            if (facesOf[v].empty())
                isolated.push_back(v);
        if (!isolated.empty()) {
            std::int64_t last = std::int64_t(vertexCount) - 1;
            while (last >= 0 && facesOf[std::size_t(last)].empty())
                --last;
            // Closes gaps from the end as removeFaces does: with 5 vertices and vertex 1 isolated,
            // vertex 4 is copied into slot 1 and its faces are pointed there.
            for (std::uint32_t v : isolated) {
                if (std::int64_t(v) >= last)
                    break;
                const auto from = std::uint32_t(last);
                copyVertex(from, v);
                // One replacement per face is enough, as these faces have three different corners.
                // Degenerate faces are not rewritten and may keep old indices, but they leave the
                // array at the end of this pass.
                for (std::uint32_t f : facesOf[from]) {
                    std::uint32_t* c = face(f);
                    *std::find(c, c + 3, from) = v;
                }
                --last;
                while (last >= 0 && facesOf[std::size_t(last)].empty())
                    --last;
            }
            vertexCount -= std::uint32_t(isolated.size());
            removedIsolatedVertexCount += std::uint32_t(isolated.size());
            warn(text("Detected and removed ") + QString::number(isolated.size()) + text(" isolated vertices."));
        }
        // Comes after the vertex moves because facesOf refers to faces by their numbers before the
        // removal.
        removeFaces(true);
    }

    void edgePass()
    {
        map.max_load_factor(1.0f);
        // Makes room for three edges per face up front, so the inserts below need no rehash.
        map.rehash(std::size_t(std::ceil(3.0 * double(faceCount) / double(map.max_load_factor()))));
        // The first face to bring a directed edge owns it; later ones record a conflict. One lost
        // edge is settled by normals later and two make the face a group to detach. With three
        // lost it owns nothing in the map and is dropped.
        for (std::uint32_t i = 0; i < faceCount; ++i) {
            std::vector<EdgeConflict> conflicts;
            for (const EdgeKey& key : faceEdges(i))
                if (!insertEdge(key, { i, -1 }))
                    conflicts.push_back({ key, i });
            if (conflicts.size() == 1)
                singleConflicts.push_back(conflicts.front());
            else if (conflicts.size() == 2)
                groups.push_back(std::move(conflicts));
            else if (conflicts.size() == 3)
                facesToRemove.push_back(i);
        }
        removeFaces(true);
    }

    // The faces of the conflict records on `key` (which leave the list), after `owner`.
    std::vector<std::uint32_t> takeCandidates(const EdgeKey& key, std::uint32_t owner)
    {
        // The owner is put first, so a result of size 1 means that nobody else claims the edge.
        std::vector<std::uint32_t> candidates { owner };
        auto keep = singleConflicts.begin();
        for (auto it = singleConflicts.begin(); it != singleConflicts.end(); ++it) {
            if (it->edge == key)
                candidates.push_back(it->face);
            else
                *keep++ = *it;
        }
        singleConflicts.erase(keep, singleConflicts.end());
        return candidates;
    }

    // Each turn settles one directed edge along with its reverse and takes their records off the
    // list, so the list shrinks until it is empty. The winners go back into the map; the losers
    // are only noted here and detached later, once the number of new vertices is known.
    void resolveConflicts()
    {
        while (!singleConflicts.empty()) {
            const EdgeKey key = singleConflicts.front().edge;
            const auto owned = map.find(key);
            if (owned == map.end()) {
                // Nobody holds the edge any more: the face is detached along it.
                isolatedEdges.push_back(singleConflicts.front());
                singleConflicts.erase(singleConflicts.begin());
                continue;
            }
            const std::uint32_t owner = owned->second.face;
            // The key has to leave the map before a winner is chosen, because insertEdge does not
            // replace an owner. The face number was copied out first, as the iterator ends here.
            eraseEdge(owned);
            const std::vector<std::uint32_t> candidates = takeCandidates(key, owner);
            const EdgeKey reverse { key.to, key.from };
            const auto reverseFound = map.find(reverse);
            // Without a face on the other side there is no normal to compare with, so the first
            // owner keeps the edge and the others are detached.
            if (reverseFound == map.end()) {
                insertEdge(key, { owner, -1 });
                for (std::size_t i = 1; i < candidates.size(); ++i)
                    isolatedEdges.push_back({ key, candidates[i] });
                continue;
            }
            const std::uint32_t partner = reverseFound->second.face;
            eraseEdge(reverseFound);
            const std::vector<std::uint32_t> opposite = takeCandidates(reverse, partner);
            // One face lies opposite, so the candidate that continues it most smoothly wins. With
            // cosines 0.2 for the owner and 0.9 for the second candidate, the second takes the
            // edge and the owner is detached. On a tie the earlier one stays, and the owner is the
            // earliest.
            if (opposite.size() == 1) {
                std::size_t best = 0;
                float bestCosine = -1.0f;
                for (std::size_t i = 0; i < candidates.size(); ++i) {
                    const float c = cosine(candidates[i], partner);
                    if (c > bestCosine) {
                        bestCosine = c;
                        best = i;
                    }
                }
                insertEdge(key, { candidates[best], -1 });
                insertEdge(reverse, { partner, -1 });
                for (std::size_t i = 0; i < candidates.size(); ++i)
                    if (i != best)
                        isolatedEdges.push_back({ key, candidates[i] });
                continue;
            }
            resolveSeveral(key, reverse, candidates, opposite);
        }
    }

    // Handles an edge with at least two faces on each side by matching faces across it. One pair
    // keeps the original edge, further pairs become groups with vertices of their own, and faces
    // left without a match are detached singly.
    void resolveSeveral(const EdgeKey& key, const EdgeKey& reverse, const std::vector<std::uint32_t>& candidates,
        const std::vector<std::uint32_t>& opposite)
    {
        struct Pair
        {
            float score;
            std::size_t s, t;
        };
        std::vector<Pair> pairs;
        for (std::size_t s = 0; s < opposite.size(); ++s)
            for (std::size_t t = 0; t < candidates.size(); ++t) {
                const Pair pair { cosine(opposite[s], candidates[t]), s, t };
                // Inserting at the lower bound keeps the pairs ascending by score, so the best
                // aligned one is at the back and receives the original edge.
                const auto at = std::lower_bound(
                    pairs.begin(), pairs.end(), pair.score, [](const Pair& p, float score) { return p.score < score; });
                pairs.insert(at, pair);
            }
        std::vector<char> takenT(candidates.size(), 0);
        std::vector<char> takenS(opposite.size(), 0);
        // Counts unmatched faces on both sides and falls by two per pair. Two against two goes 4,
        // 2, 0 and stops early; three against two goes 5, 3, 1 and leaves one face for the
        // isolated edges.
        std::size_t free = candidates.size() + opposite.size();
        const Pair& chosen = pairs.back();
        insertEdge(key, { candidates[chosen.t], -1 });
        insertEdge(reverse, { opposite[chosen.s], -1 });
        takenT[chosen.t] = takenS[chosen.s] = 1;
        free -= 2;
        for (const Pair& pair : pairs) {
            if (free == 0)
                break;
            if (takenT[pair.t] || takenS[pair.s])
                continue;
            takenT[pair.t] = takenS[pair.s] = 1;
            free -= 2;
            groups.push_back({ { key, candidates[pair.t] }, { reverse, opposite[pair.s] } });
        }
        for (std::size_t t = 0; t < candidates.size(); ++t)
            if (!takenT[t])
                isolatedEdges.push_back({ key, candidates[t] });
        for (std::size_t s = 0; s < opposite.size(); ++s)
            if (!takenS[s])
                isolatedEdges.push_back({ reverse, opposite[s] });
    }

    // Expects vertexCount to be raised already, with oldCount the number of vertices that hold
    // data. The added slots are left unset for newVertex to fill.
    void grow(std::uint32_t oldCount)
    {
        // Trims the face array to the faces still in use. The total is then reset, so the later
        // call from split does not report the same faces again.
        if (removedFaceTotal != 0) {
            reallocate(faces, faceCount, faceCount, 3);
            warn(text("In total, ") + QString::number(removedFaceTotal)
                + text(" faces were removed while cleaning the mesh."));
            removedFaceTotal = 0;
        }
        if (isolatedEdges.empty() && groups.empty() && extraFans.empty())
            return;
        if (!isolatedEdges.empty() || !groups.empty())
            warn(text("Detected and corrected ") + QString::number(isolatedEdges.size() + groups.size())
                + text(" duplicated edges."));
        nextNewVertex = oldCount;
        if (vertexCount == oldCount)
            return;
        reallocate(positions, oldCount, vertexCount, 4);
        // New vertices start at zero; the entries must exist before insertEdge counts edges on
        // them.
        edgeEndCount.resize(vertexCount, 0);
        if (normals)
            reallocate(normals, oldCount, vertexCount, 3);
        if (extra3 && *extra3)
            reallocate(*extra3, oldCount, vertexCount, 3);
        if (extra2 && *extra2)
            reallocate(*extra2, oldCount, vertexCount, 2);
    }

    // Does not check for room, so the amount by which vertexCount was raised before grow has to
    // cover each call.
    std::uint32_t newVertex(std::uint32_t from)
    {
        const std::uint32_t index = nextNewVertex++;
        copyVertex(from, index);
        return index;
    }

    // Does nothing when the corner is absent, as happens when an earlier record has already
    // replaced it in the same face.
    static void replaceCorner(std::uint32_t* corners, std::uint32_t from, std::uint32_t to)
    {
        std::uint32_t* found = std::find(corners, corners + 3, from);
        if (found != corners + 3)
            *found = to;
    }

    // Face (1, 2, 3) that lost edge (1,2) becomes (x, y, 3) and owns (x,y), (y,3) and (3,x)
    // instead of (2,3) and (3,1). The old keys must be erased before the corners change, since
    // they are computed from the corners.
    void detachIsolatedEdges()
    {
        for (const EdgeConflict& record : isolatedEdges) {
            const std::uint32_t x = newVertex(record.edge.from);
            const std::uint32_t y = newVertex(record.edge.to);
            for (const EdgeKey& key : faceEdges(record.face))
                if (key != record.edge)
                    eraseOwnedEdge(key, record.face);
            std::uint32_t* corners = face(record.face);
            replaceCorner(corners, record.edge.from, x);
            replaceCorner(corners, record.edge.to, y);
            insertFaceEdges(record.face);
        }
    }

    // Copies are made once per group and vertex. Two faces across an edge therefore stay joined on
    // the same two new vertices, while one face that lost (1,2) and (2,3) ends up on three new
    // ones, in two steps.
    void detachGroups()
    {
        for (const auto& group : groups) {
            std::map<std::uint32_t, std::uint32_t> copies;
            for (const EdgeConflict& record : group) {
                for (std::uint32_t v : { record.edge.from, record.edge.to })
                    if (copies.find(v) == copies.end())
                        copies.emplace(v, newVertex(v));
                for (const EdgeKey& key : faceEdges(record.face))
                    if (key != record.edge)
                        eraseOwnedEdge(key, record.face);
                std::uint32_t* corners = face(record.face);
                for (const auto& [from, to] : copies)
                    replaceCorner(corners, from, to);
                insertFaceEdges(record.face);
            }
        }
    }

    // Must agree with the newVertex calls of the two detach methods: two per isolated edge and one
    // per distinct end in a group. A group of (1,2) and (2,1) needs 2, one of (1,2) and (2,3)
    // needs 3.
    std::uint32_t detachedVertexCount() const
    {
        std::size_t count = 2 * isolatedEdges.size();
        for (const auto& group : groups) {
            std::vector<std::uint32_t> ends;
            for (const EdgeConflict& record : group) {
                ends.push_back(record.edge.from);
                ends.push_back(record.edge.to);
            }
            std::sort(ends.begin(), ends.end());
            count += std::size_t(std::unique(ends.begin(), ends.end()) - ends.begin());
        }
        return std::uint32_t(count);
    }

    void summary()
    {
        if (removedIsolatedVertexCount != 0)
            warn(text("Detected and removed ") + QString::number(removedIsolatedVertexCount)
                + text(" isolated vertices."));
        if (!isolatedEdges.empty())
            warn(text("Detected and removed ") + QString::number(isolatedEdges.size()) + text(" isolated edges."));
        // Doubled because a group holds two edge records.
        if (!groups.empty())
            warn(text("Detected and removed ") + QString::number(2 * groups.size()) + text(" grouped edges."));
    }

    // The order matters: doubled faces go first so that they raise no edge conflicts, and the edge
    // counts are sized only after the vertices have been renumbered. The vertex count is raised
    // before grow, which gives the detach steps their slots.
    void run()
    {
        laminaPass();
        degenerateAndIsolatedPass();
        edgeEndCount.assign(vertexCount, 0);
        edgePass();
        resolveConflicts();
        const std::uint32_t oldCount = vertexCount;
        vertexCount += detachedVertexCount();
        grow(oldCount);
        detachIsolatedEdges();
        detachGroups();
        summary();
    }

    // Labels the fans of vertex c among its directed edges; every fan but the one of its smallest edge key
    // becomes an extra fan.
    void labelFans(std::uint32_t c, std::vector<EdgeKey> edges)
    {
        // Sorting makes the labels independent of the map's iteration order and puts the smallest
        // key first, where it receives label 0.
        std::sort(edges.begin(), edges.end());
        std::map<EdgeKey, int> label;
        for (const EdgeKey& e : edges)
            label.emplace(e, -1);
        // An edge without an entry gives -1, the same as one not labelled yet; at a border the
        // twin has no entry.
        auto labelOf = [&label](const EdgeKey& e) {
            const auto found = label.find(e);
            return found == label.end() ? -1 : found->second;
        };
        auto assign = [&label](const EdgeKey& e, int value) {
            const auto found = label.find(e);
            if (found != label.end())
                found->second = value;
        };
        std::vector<int> inUse;
        // A stack of labels ready for use. When it runs empty, the labels handed out are exactly 0
        // up to the number in use, so that number is the next new one.
        std::vector<int> freeLabels { 0 };
        for (const EdgeKey& e : edges) {
            EdgeKey partner = e;
            const auto owner = map.find(e);
            if (owner != map.end()) {
                const std::uint32_t* corners = face(owner->second.face);
                const int at = int(std::find(corners, corners + 3, c) - corners);
                if (at < 3) {
                    // The partner is the other edge at c within the same face. For c = 5 and face
                    // (5, 8, 9), edge (5,8) has partner (9,5), and the reverse holds too.
                    if (e.from == c)
                        partner = { corners[(at + 2) % 3], c };
                    else
                        partner = { c, corners[(at + 1) % 3] };
                }
            }
            // The twin belongs to the neighbouring face across this edge. Sharing a label with
            // partner and twin spreads it from face to face around the vertex.
            const EdgeKey twin { e.to, e.from };
            std::vector<int> collected;
            const int own = labelOf(e);
            if (own != -1)
                collected.push_back(own);
            const int partnerLabel = labelOf(partner);
            if (partnerLabel != -1 && partnerLabel != own)
                collected.push_back(partnerLabel);
            const int twinLabel = labelOf(twin);
            if (twinLabel != -1 && (collected.empty() || twinLabel != collected.back()))
                collected.push_back(twinLabel);
            int value = 0;
            if (collected.empty()) {
                value = freeLabels.back();
                freeLabels.pop_back();
                inUse.push_back(value);
            } else if (collected.size() == 1) {
                value = collected.front();
            } else {
                // Two partly labelled fans turn out to be one. The smaller label replaces the
                // larger everywhere and the larger becomes free again, so label 0 is never given
                // up.
                const int larger = std::max(collected[0], collected[1]);
                value = std::min(collected[0], collected[1]);
                for (auto& entry : label)
                    if (entry.second == larger)
                        entry.second = value;
                freeLabels.push_back(larger);
                inUse.erase(std::find(inUse.begin(), inUse.end(), larger));
            }
            assign(e, value);
            assign(partner, value);
            assign(twin, value);
            if (freeLabels.empty())
                freeLabels.push_back(int(inUse.size()));
        }
        // Starts at 1 because the first label in use stays on the original vertex. Two cones
        // touching at their tips give labels 0 and 1, and the second cone becomes the extra fan.
        for (std::size_t i = 1; i < inUse.size(); ++i) {
            ExtraFan fan { c, {} };
            for (const EdgeKey& e : edges)
                if (label[e] == inUse[i])
                    fan.edges.push_back(e);
            extraFans.push_back(std::move(fan));
        }
    }

    // Gives each extra fan a new vertex by renaming its edges in the map, and returns the
    // resulting vertex count. The corners in the face array are not written here; the split
    // records tell the caller which vertex became which, and on what edge.
    std::uint32_t split(std::vector<VertexSplit>& splits)
    {
        if (nonManifoldVertices.empty())
            return vertexCount;
        std::unordered_map<std::uint32_t, std::vector<EdgeKey>> edgesOf;
        // Entries are made in advance, so a single sweep over the map can collect the edges of the
        // listed vertices and pass over the rest. An edge between two listed vertices goes to
        // both.
        for (std::uint32_t v : nonManifoldVertices)
            edgesOf.emplace(v, std::vector<EdgeKey>());
        for (const auto& entry : map) {
            const auto from = edgesOf.find(entry.first.from);
            if (from != edgesOf.end())
                from->second.push_back(entry.first);
            const auto to = edgesOf.find(entry.first.to);
            if (to != edgesOf.end())
                to->second.push_back(entry.first);
        }
        warn(text("Detected and corrected ") + QString::number(nonManifoldVertices.size())
            + text(" incorrect neighborhoods. This is most likely due to parts of the mesh joined by a single "
                   "vertex"));
        for (std::uint32_t c : nonManifoldVertices)
            labelFans(c, edgesOf[c]);
        if (extraFans.empty())
            return vertexCount;
        const std::uint32_t oldCount = vertexCount;
        // One new vertex per extra fan, matching the single newVertex call in the loop below.
        vertexCount += std::uint32_t(extraFans.size());
        grow(oldCount);
        // Records the caller already had in the list are left alone; only those added below follow
        // later renames.
        const std::size_t firstSplit = splits.size();
        for (std::size_t r = 0; r < extraFans.size(); ++r) {
            const std::uint32_t c = extraFans[r].vertex;
            const std::uint32_t n = newVertex(c);
            for (const EdgeKey key : extraFans[r].edges) {
                const auto found = map.find(key);
                if (found == map.end())
                    continue;
                // Copied out because erasing the old key destroys the entry, and the owning face
                // must carry over to the new key.
                const EdgeEntry entry = found->second;
                eraseEdge(found);
                EdgeKey moved = key;
                if (moved.from == c)
                    moved.from = n;
                else
                    moved.to = n;
                insertEdge(moved, entry);
                // An edge can be renamed at both ends. If (5,9) becomes (20,9) and later (20,21),
                // the first record must also end as (20,21), and fans still waiting must look for
                // (20,9) instead of (5,9).
                for (std::size_t i = firstSplit; i < splits.size(); ++i)
                    if (splits[i].edge == key)
                        splits[i].edge = moved;
                splits.push_back({ c, n, moved });
                for (std::size_t later = r + 1; later < extraFans.size(); ++later)
                    std::replace(extraFans[later].edges.begin(), extraFans[later].edges.end(), key, moved);
            }
        }
        warn(text("Detected and corrected ") + QString::number(extraFans.size()) + text(" non manifold vertices."));
        return vertexCount;
    }
};

// Only stores the references and pointers; the mesh is untouched until run(). The caller's
// variables must outlive this object.
MeshSanityChecker::MeshSanityChecker(DirectedEdgeMap& edges, float*& positions, std::uint32_t& vertexCount,
    std::uint32_t*& faces, std::uint32_t& faceCount, float*& normals, std::uint32_t** extra3, float** extra2,
    std::int32_t* perFace)
    : impl_(std::make_unique<Impl_>(edges, positions, vertexCount, faces, faceCount, normals, extra3, extra2, perFace))
{
}

MeshSanityChecker::~MeshSanityChecker() = default;

void MeshSanityChecker::run()
{
    impl_->run();
}

// Sized by run() to the cleaned vertex count and kept in step with the map afterwards, including
// the renames made by the split.
std::vector<std::uint32_t>& MeshSanityChecker::edgeEndCount()
{
    return impl_->edgeEndCount;
}

std::vector<std::uint32_t>& MeshSanityChecker::nonManifoldVertices()
{
    return impl_->nonManifoldVertices;
}

// Call after run() and after filling nonManifoldVertices(), since it works on the map and counts
// that run() leaves. With an empty list it returns the current vertex count.
std::uint32_t MeshSanityChecker::splitNonManifoldVertices(std::vector<VertexSplit>& splits)
{
    return impl_->split(splits);
}

} // namespace Qvx::Baking
