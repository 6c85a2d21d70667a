/*
 * Appends each visited mesh to the caller's flat arrays, with positions and frame vectors taken
 * through the mesh's transform. A visit first fills the per-vertex arrays, then the per-triangle
 * ones, and every cursor moves on as it writes, so meshes lie one after another in visiting order.
 * The running vertex offset joins the two halves by shifting each mesh's indices to where its
 * vertices went. Missing attributes are zero-filled rather than skipped, which keeps that
 * alignment. The found flags gather over the walk, so completeness is meaningful only after the
 * last visit.
 */
#include "baking/src/GeometryGrabVisitor.h"

#include "baking/src/AttributeSlot.h"
#include "baking/src/BakingLogger.h"
#include "baking/src/MeshNames.h"
#include "baking/src/NormalMatrix.h"
#include "baking/src/SceneMesh.h"

#include <QTime>
#include <cfloat>
#include <cmath>

namespace Qvx::Baking {

namespace {

void warnMissing(const char* what, const SceneMesh& mesh)
{
    logger().warning() << "Could not find " << what << " in mesh " << mesh.name();
}

// Writes `components` values per vertex from the slot (its first ones), or zeros with a warning.
bool copyAttribute(const SceneMesh& mesh, int slot, float*& out, int components, int stride, const char* what)
{
    const float* data = mesh.attributeData(slot);
    const int available = mesh.attributeComponents(slot);
    const std::uint32_t n = mesh.vertexCount();
    if (!data || available <= 0) {
        // The cursor is a reference, so this loop also moves it past the mesh; otherwise the next
        // mesh's values would land on these vertices.
        for (std::uint32_t i = 0; i < n; ++i, out += stride)
            for (int c = 0; c < components; ++c)
                out[c] = 0.0f;
        warnMissing(what, mesh);
        return false;
    }
    // The source is read with its own component count as the step: with 4 available and 2 wanted,
    // vertex 3 takes data[12] and data[13]. With 1 available, the second value is 0 and the
    // attribute still counts as found.
    for (std::uint32_t i = 0; i < n; ++i, out += stride)
        for (int c = 0; c < components; ++c)
            out[c] = c < available ? data[std::size_t(i) * std::size_t(available) + std::size_t(c)] : 0.0f;
    return true;
}

// Frame vectors through the normal matrix: normals made unit length (a zero one stays zero), tangents and
// binormals keep the length the matrix gives them; the fourth float of a stride of 4 is left alone.
bool copyFrame(const SceneMesh& mesh, int slot, const std::array<float, 9>& n, float*& out, int stride, bool unit,
    const char* what)
{
    const float* data = mesh.attributeData(slot);
    const int available = mesh.attributeComponents(slot);
    const std::uint32_t count = mesh.vertexCount();
    // Fewer than three components count as missing, because a frame vector needs x, y and z.
    if (!data || available < 3) {
        for (std::uint32_t i = 0; i < count; ++i, out += stride)
            out[0] = out[1] = out[2] = 0.0f;
        warnMissing(what, mesh);
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i, out += stride) {
        std::array<float, 3> v = transformed(n, data + std::size_t(i) * std::size_t(available));
        if (unit) {
            const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (length > 0.0f)
                for (float& x : v)
                    x /= length;
        }
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
    }
    return true;
}

} // namespace

// The bounds start inverted, so the first position replaces both ends; if no position is gathered
// they stay inverted, with min above max.
GeometryGrabVisitor::GeometryGrabVisitor(std::uint32_t* triangles, float* positions, float* normals, float* tangents,
    float* binormals, float* colors, float* uvs, std::uint32_t* meshKeys, ColorMode colorMode,
    ColorGeneratorKind generatorKind, int count, int uvSet)
    : SceneVisitor(-1, uvSet)
    , trianglesOut(triangles)
    , positionsOut(positions)
    , normalsOut(normals)
    , tangentsOut(tangents)
    , binormalsOut(binormals)
    , colorsOut(colors)
    , uvsOut(uvs)
    , meshKeysOut(meshKeys)
    , bounds_ { FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX }
    , colorMode_(colorMode)
{
    // The other modes never draw from a generator; it stays null, which visit() tests before use.
    if (colorMode != PerSource && colorMode != PerMesh)
        return;
    // At least one step, so the grayscale division below cannot divide by zero; four steps give 1
    // / 8 = 0.125.
    const int steps = std::max(count, 1);
    // Seeded with the millisecond part of the clock, so the colours can differ from one bake to
    // the next.
    if (generatorKind == Random)
        generator_ = std::make_unique<RandomColorGenerator>(unsigned(QTime::currentTime().msec()));
    else if (generatorKind == HueShift)
        generator_ = std::make_unique<HSLColorGenerator>(steps, 0.0f, 1.0f, 0.5f, 1);
    else if (generatorKind == Grayscale)
        generator_ = std::make_unique<HSLColorGenerator>(steps, 0.0f, 0.0f, 1.0f / (2.0f * float(steps)), 4);
}

// An output that was not requested cannot make the result incomplete, and generated colours need
// no mesh attribute.
bool GeometryGrabVisitor::isComplete() const
{
    const bool colorsOk
        = colorMode_ == NoColor || colorMode_ == PerSource || colorMode_ == PerMesh || (colorsOut && foundColors_);
    return (!normalsOut || foundNormals_) && (!tangentsOut || foundTangents_) && (!binormalsOut || foundBinormals_)
        && (!uvsOut || foundUVs_) && colorsOk;
}

void GeometryGrabVisitor::visit(const SceneMesh& mesh)
{
    const std::uint32_t n = mesh.vertexCount();
    const std::array<float, 16>& m = mesh.transform();
    currentKey_ = meshKeysOut ? meshMatchKey(meshNameSuffixes(), QString::fromStdString(mesh.name())) : 0;

    // Positions; a mesh without them still fills its place, so later meshes stay aligned with their indices.
    const float* positions = mesh.attributeData(Position);
    const int positionComponents = mesh.attributeComponents(Position);
    if (positionsOut) {
        if (!positions || positionComponents < 3)
            warnMissing("vertex positions", mesh);
        for (std::uint32_t i = 0; i < n; ++i, positionsOut += 4) {
            float p[3] = { 0, 0, 0 };
            // Without usable positions the vertex is written as (0, 0, 0, 1) and kept out of the
            // bounds.
            if (positions && positionComponents >= 3) {
                const float* v = positions + std::size_t(i) * std::size_t(positionComponents);
                // The matrix is column-major with the translation in elements 12 to 14: m[0] = 2,
                // m[12] = 5 and a vertex (3, 0, 0) give x = 2 * 3 + 5 = 11 when m[4] and m[8] are
                // 0.
                for (int r = 0; r < 3; ++r)
                    p[r] = m[std::size_t(r)] * v[0] + m[std::size_t(4 + r)] * v[1] + m[std::size_t(8 + r)] * v[2]
                        + m[std::size_t(12 + r)];
                for (int r = 0; r < 3; ++r) {
                    bounds_[std::size_t(r)] = std::min(bounds_[std::size_t(r)], p[r]);
                    bounds_[std::size_t(3 + r)] = std::max(bounds_[std::size_t(3 + r)], p[r]);
                }
            }
            positionsOut[0] = p[0];
            positionsOut[1] = p[1];
            positionsOut[2] = p[2];
            positionsOut[3] = 1.0f;
        }
    }
    const std::array<float, 9> normal = normalMatrix(m);
    if (normalsOut)
        foundNormals_ |= copyFrame(mesh, Normal, normal, normalsOut, 3, true, "vertex normals");
    if (tangentsOut)
        foundTangents_ |= copyFrame(mesh, Tangent, normal, tangentsOut, 4, false, "vertex tangents");
    if (binormalsOut)
        foundBinormals_ |= copyFrame(mesh, Binormal, normal, binormalsOut, 4, false, "vertex binormals");
    if (uvsOut)
        foundUVs_ |= copyAttribute(mesh, uvSlot(uvSet()), uvsOut, 2, 2, "UVs");
    // Vertex colours advance the colour cursor once per vertex here, so the triangle loop must
    // leave it alone in this mode.
    if (colorMode_ == VertexColor && colorsOut) {
        foundColors_ |= copyAttribute(mesh, Color, colorsOut, 3, 3, "vertex colors");
    } else if (colorMode_ == PerMesh && generator_) {
        // Drawn once per visited mesh, even one without triangles.
        const QColor c = generator_->next();
        currentColor_ = { float(c.redF()), float(c.greenF()), float(c.blueF()) };
        foundColors_ = true;
    }

    const std::uint32_t* indices = mesh.indexData();
    // An incomplete last triangle is dropped: 10 indices give 3 triangles. A mesh without indices
    // adds vertices only.
    const std::uint32_t triangles = indices ? mesh.indexCount() / 3 : 0;
    if (colorMode_ == MeshColor) {
        currentColor_ = { mesh.idColor()[0], mesh.idColor()[1], mesh.idColor()[2] };
    } else if (colorMode_ == PerSource && generator_) {
        // The first mesh of a source draws its colour and later ones reuse it: sources A, B, A ask
        // the generator twice.
        auto found = sourceColors_.find(mesh.sourceName());
        if (found == sourceColors_.end())
            found = sourceColors_.emplace(mesh.sourceName(), generator_->next()).first;
        currentColor_ = { float(found->second.redF()), float(found->second.greenF()), float(found->second.blueF()) };
    }
    for (std::uint32_t t = 0; t < triangles; ++t) {
        if (trianglesOut) {
            // If 100 vertices came before this mesh, its triangle 0, 1, 2 is written as 100, 101,
            // 102.
            for (int k = 0; k < 3; ++k)
                trianglesOut[k] = indices[3 * t + std::uint32_t(k)] + vertexOffset_;
            trianglesOut += 3;
        }
        if (meshKeysOut)
            *meshKeysOut++ = currentKey_;
        if (colorsOut && colorMode_ != VertexColor) {
            colorsOut[0] = currentColor_[0];
            colorsOut[1] = currentColor_[1];
            colorsOut[2] = currentColor_[2];
            colorsOut += 3;
        }
    }
    // Advanced after the triangles, which need the offset of the mesh's first vertex, and by the
    // full vertex count, whichever outputs were requested.
    vertexOffset_ += n;
}

} // namespace Qvx::Baking
