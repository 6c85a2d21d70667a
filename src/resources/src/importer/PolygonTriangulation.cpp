/*
 * Splits polygons into triangles while recording which triangles begin a source polygon. A mesh is
 * first measured, then its face array is rebuilt at the final size, with larger faces passing
 * through ear clipping in a 2D projection. Meshes are independent of each other, so they can run
 * as parallel jobs, and the caller's flag lists are complete once all jobs are awaited.
 */
#include "resources/src/importer/PolygonTriangulation.h"

#include <cmath>
#include <vector>

namespace Qvx {

namespace {
struct Point
{
    float x, y;
};

// Twice the signed area of the triangle o, a, b, positive when it turns counterclockwise: (0,0),
// (1,0), (0,1) gives 1.
float cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The point is inside when it lies on the same side of all three edges, whatever the winding. A
// zero counts for neither sign, so a point on the border is inside.
bool inside(const Point& p, const Point& a, const Point& b, const Point& c)
{
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Corner triples (positions in the polygon) of an ear-clipped polygon.
std::vector<unsigned> earClip(const aiMesh* mesh, const aiFace& face)
{
    const unsigned n = face.mNumIndices;
    // Newell's normal picks the plane to project on.
    aiVector3D normal(0, 0, 0);
    // Summing over all edges gives a usable normal for concave or slightly bent polygons, where
    // the cross product at a single corner could point the wrong way or vanish.
    for (unsigned i = 0; i < n; ++i) {
        const aiVector3D& a = mesh->mVertices[face.mIndices[i]];
        const aiVector3D& b = mesh->mVertices[face.mIndices[(i + 1) % n]];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    // Dropping the axis with the largest normal component keeps the projection from collapsing
    // into a line. Ties go to z, then y.
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    std::vector<Point> points(n);
    for (unsigned i = 0; i < n; ++i) {
        const aiVector3D& p = mesh->mVertices[face.mIndices[i]];
        if (az >= ax && az >= ay)
            points[i] = { p.x, p.y };
        else if (ay >= ax)
            points[i] = { p.z, p.x };
        else
            points[i] = { p.y, p.z };
    }
    float area = 0;
    for (unsigned i = 0; i < n; ++i)
        area += cross({ 0, 0 }, points[i], points[(i + 1) % n]);
    // Multiplying by this sign makes convex corners positive for both windings of the projected
    // polygon.
    const float orientation = area >= 0 ? 1.0f : -1.0f;

    std::vector<unsigned> remaining(n);
    for (unsigned i = 0; i < n; ++i)
        remaining[i] = i;
    std::vector<unsigned> triangles;
    // Each pass cuts one corner and emits one triangle, so n corners give n - 3 triangles here and
    // the last three corners make the final one.
    while (remaining.size() > 3) {
        const size_t count = remaining.size();
        size_t ear = count; // none yet
        for (size_t i = 0; i < count && ear == count; ++i) {
            // Adding `count` before subtracting 1 keeps the unsigned index from wrapping below
            // zero at i = 0.
            const unsigned a = remaining[(i + count - 1) % count], b = remaining[i], c = remaining[(i + 1) % count];
            if (cross(points[a], points[b], points[c]) * orientation <= 0)
                continue; // reflex or flat corner
            bool empty = true;
            for (unsigned other : remaining) {
                if (other != a && other != b && other != c && inside(points[other], points[a], points[b], points[c])) {
                    empty = false;
                    break;
                }
            }
            if (empty)
                ear = i;
        }
        // Guarantees that the loop ends. Cutting position 1 repeatedly gives a fan around the
        // first corner: five corners become (0,1,2), (0,2,3), (0,3,4).
        if (ear == count)
            ear = 1 % count; // degenerate: cut a corner anyway
        // Previous, ear, next: this order keeps the winding of the source polygon.
        triangles.push_back(remaining[(ear + count - 1) % count]);
        triangles.push_back(remaining[ear]);
        triangles.push_back(remaining[(ear + 1) % count]);
        remaining.erase(remaining.begin() + long(ear));
    }
    triangles.insert(triangles.end(), remaining.begin(), remaining.end());
    return triangles;
}
} // namespace

void triangulateMesh(aiMesh* mesh, QVector<uint8_t>& flags)
{
    flags.clear();
    // The final face count is needed before the array is allocated. Faces of 3, 4 and 5 corners
    // give 1 + 2 + 3 = 6 faces and the flags 1, 1, 0, 1, 0, 0.
    unsigned total = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        total += mesh->mFaces[f].mNumIndices > 3 ? mesh->mFaces[f].mNumIndices - 2 : 1;
    // The counts are equal exactly when no face has more than three corners; the face array is
    // then kept as it is.
    if (total == mesh->mNumFaces) {
        flags.fill(1, int(total));
        return;
    }
    auto* faces = new aiFace[total];
    unsigned out = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        aiFace& face = mesh->mFaces[f];
        if (face.mNumIndices <= 3) {
            // Swapping hands the index array over without a copy and leaves the old face empty, so
            // that deleting the old array does not free indices now in use.
            std::swap(faces[out].mNumIndices, face.mNumIndices);
            std::swap(faces[out].mIndices, face.mIndices);
            ++out;
            flags.append(1);
            continue;
        }
        const std::vector<unsigned> corners = earClip(mesh, face);
        for (size_t t = 0; t < corners.size(); t += 3) {
            faces[out].mNumIndices = 3;
            faces[out].mIndices = new unsigned[3] { face.mIndices[corners[t]], face.mIndices[corners[t + 1]],
                face.mIndices[corners[t + 2]] };
            ++out;
            flags.append(t == 0 ? 1 : 0);
        }
    }
    // Frees the index arrays of the split polygons too; their values have been copied into the
    // triangles by now.
    delete[] mesh->mFaces;
    mesh->mFaces = faces;
    mesh->mNumFaces = total;
    // No face has more than three corners any more, so the polygon bit gives way to the triangle
    // bit; point and line bits stay.
    if (mesh->mPrimitiveTypes & aiPrimitiveType_POLYGON)
        mesh->mPrimitiveTypes = (mesh->mPrimitiveTypes & ~unsigned(aiPrimitiveType_POLYGON)) | aiPrimitiveType_TRIANGLE;
}

void triangulatePolygons(aiScene* scene, QVector<QVector<uint8_t>>& starts, PostProcessThreadHandler* threads)
{
    // Sized before any job starts, so the addresses of the inner lists stay fixed while jobs fill
    // them.
    starts = QVector<QVector<uint8_t>>(int(scene->mNumMeshes));
    if (!threads) {
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
            triangulateMesh(scene->mMeshes[m], starts[int(m)]);
        return;
    }
    // One job per mesh: each touches only its own mesh and its own flag list.
    threads->prepare(scene->mNumMeshes, 0);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        aiMesh* mesh = scene->mMeshes[m];
        QVector<uint8_t>* flags = &starts[int(m)];
        threads->run(
            [mesh, flags] {
                triangulateMesh(mesh, *flags);
                return false;
            },
            m);
    }
    // The jobs write through pointers into `scene` and `starts`, so the function must not return
    // before they finish.
    threads->waitAll();
}

QVector<QVector<uint8_t>> everyFaceStartsAPolygon(const aiScene* scene)
{
    QVector<QVector<uint8_t>> starts;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        starts.append(QVector<uint8_t>(int(scene->mMeshes[m]->mNumFaces), 1));
    return starts;
}

} // namespace Qvx
