/*
 * Builds two textures for padding a texture set beyond its UV islands: an index map with one entry
 * per texel, and a record map holding four source texels and packed blend weights per edge texel.
 * Triangles are drawn in UV space, the empty texels beside them are numbered and given records,
 * and a jump flood points the remaining outside texels at a texel it found nearby. Numbering and
 * records run as compute programs, or as fragment passes with CPU work between them. The order of
 * the steps matters, since each reads what earlier ones wrote.
 */
#include "paintengine/src/mirrors/EnginePadMaps.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineLogChannels.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

using OglUtils::glCapabilities;
using OglUtils::OglProgram;
using OglUtils::OglStates;
using OglUtils::OglTexture;
using OglUtils::OglTextureDesc;

namespace {

// Read once at the start of a build, so a change takes effect with the next build and never
// switches paths halfway.
bool computeDisabledForTests = false;

// The functions the record programs of both paths share: fetching the mesh from the texture buffers, the
// slot insert, the searches across triangle edges and creases, the weights and the packing.
const char* const kRecordFunctions = R"(
uniform usampler2D utrismp;
uniform samplerBuffer uvertsmp;
uniform usamplerBuffer uelemsmp;
uniform usampler2D uadjsmp;
uniform uvec2 ufetchmsk;
uniform uint uindexmsk;
uniform vec4 usize;
ivec2 slotPos[4];
float slotDist[4];
uint searchedTris[8];
int searchedCount;
vec3 qvxPadPos(uint v) { vec2 a = texelFetch(uvertsmp, int(7u*v)).xy; return vec3(a, texelFetch(uvertsmp, int(7u*v+1u)).x); }
vec2 qvxPadUv(uint v) { return vec2(texelFetch(uvertsmp, int(7u*v+1u)).y, texelFetch(uvertsmp, int(7u*v+2u)).x); }
void qvxPadTri(uint t, out vec3 p[3], out vec2 uv[3]) {
  for (int k = 0; k < 3; ++k) { uint v = texelFetch(uelemsmp, int(3u*t+uint(k))).x; p[k] = qvxPadPos(v); uv[k] = qvxPadUv(v); }
}
vec3 qvxPadUvPoint(vec3 p[3], vec2 uv[3], vec2 at) {
  vec2 b = inverse(mat2(uv[0]-uv[2], uv[1]-uv[2])) * (at-uv[2]);
  return b.x*p[0] + b.y*p[1] + (1.0-b.x-b.y)*p[2];
}
ivec2 qvxPadDelta(uint k) { return ivec2(int(k&1u) - int((k>>3u)&1u), int((k>>1u)&1u) - int((k>>2u)&1u)); }
ivec2 qvxPadWrap(ivec2 p) { return ivec2(uvec2(p) & ufetchmsk); }
void qvxSLPadRepeatUpdateRes(ivec2 pos, float dist) {
  if (!(dist < slotDist[3])) return;
  ivec2 cp = pos; float cd = dist;
  for (int k = 0; k < 3; ++k) {
    ivec2 old = slotPos[k];
    if (cd < slotDist[k]) { ivec2 tp = slotPos[k]; float td = slotDist[k]; slotPos[k] = cp; slotDist[k] = cd; cp = tp; cd = td; }
    if (old == pos) return;
  }
  slotPos[3] = cp; slotDist[3] = cd;
}
void qvxSLPadRepeatSearchAdjPixel(vec3 dstpos, ivec2 p, uint adj, vec3 ap[3], vec2 auv[3]) {
  p = qvxPadWrap(p);
  uint t1 = texelFetch(utrismp, p, 0).x;
  if (t1 == 0u) return;
  vec3 q[3]; vec2 quv[3];
  if (t1 - 1u == adj) { q = ap; quv = auv; } else qvxPadTri(t1 - 1u, q, quv);
  vec3 c = qvxPadUvPoint(q, quv, (vec2(p) + 0.5) * usize.zw);
  qvxSLPadRepeatUpdateRes(p, length(dstpos - c));
}
void qvxSLPadRepeatSearchAdj(uint adj, vec3 dstpos, vec3 ns) {
  if (adj == 0xFFFFFFFFu) return;
  vec3 q[3]; vec2 quv[3];
  qvxPadTri(adj, q, quv);
  vec3 na = normalize(cross(q[1]-q[0], q[2]-q[0]));
  if (dot(na, ns) < 0.985) {
    vec3 e = cross(ns, na);
    vec3 dir = cross(ns, e);
    float qd = dot(dir, na);
    float m = dot(q[0] - dstpos, na);
    if (qd >= 0.0 || m > 0.0) return;
    vec3 edgep = dstpos + dir * (m / qd);
    float dist = length(edgep - dstpos);
    vec3 inward = normalize(cross(e, na));
    dstpos = edgep + inward * dist;
  }
  vec3 e1 = q[1]-q[0], e2 = q[2]-q[0], w = dstpos - q[0], nn = cross(e1, e2);
  float k = 1.0 / dot(nn, nn);
  float by = dot(cross(w, e2), nn) * k, bz = dot(cross(e1, w), nn) * k, bx = 1.0 - by - bz;
  vec2 uv = bx*quv[0] + by*quv[1] + bz*quv[2];
  ivec2 p = ivec2(trunc(uv * usize.xy - 0.5));
  qvxSLPadRepeatSearchAdjPixel(dstpos, p, adj, q, quv);
  uint order = 0xCA854321u;
  for (int i = 0; i < 8; ++i) { qvxSLPadRepeatSearchAdjPixel(dstpos, p + qvxPadDelta(order & 15u), adj, q, quv); order >>= 4u; }
}
void qvxSLPadRepeatSearchNeighbor(ivec2 d, ivec2 delta) {
  ivec2 s = qvxPadWrap(d + delta);
  uint t1 = texelFetch(utrismp, s, 0).x;
  if (t1 == 0u) return;
  uint t = t1 - 1u;
  vec3 p[3]; vec2 uv[3];
  qvxPadTri(t, p, uv);
  vec3 dstpos = qvxPadUvPoint(p, uv, (vec2(d) + 0.5) * usize.zw);
  vec3 srcpos = qvxPadUvPoint(p, uv, (vec2(s) + 0.5) * usize.zw);
  qvxSLPadRepeatUpdateRes(s, length(dstpos - srcpos));
  // The searches across t's edges depend on t and d only: a second neighbour on the same triangle would offer
  // the same candidates again, which the insert rule leaves without effect.
  for (int i = 0; i < searchedCount; ++i) if (searchedTris[i] == t) return;
  searchedTris[searchedCount++] = t;
  vec3 ns = normalize(cross(p[1]-p[0], p[2]-p[0]));
  uvec4 adj = texelFetch(uadjsmp, ivec2(int(t & 0x1FFFu), int(t >> 13u)), 0);
  qvxSLPadRepeatSearchAdj(adj.x, dstpos, ns);
  qvxSLPadRepeatSearchAdj(adj.y, dstpos, ns);
  qvxSLPadRepeatSearchAdj(adj.z, dstpos, ns);
}
uvec4 qvxSLPadRepeatComputeComposite(ivec2 d) {
  for (int k = 0; k < 4; ++k) { slotPos[k] = d; slotDist[k] = uintBitsToFloat(0x7F000000u); }
  searchedCount = 0;
  uint order = 0xCA532481u;
  for (int i = 0; i < 8; ++i) { qvxSLPadRepeatSearchNeighbor(d, qvxPadDelta(order & 15u)); order >>= 4u; }
  vec4 n = vec4(1.0, 0.0, 0.0, 0.0);
  if (slotDist[0] != 0.0) {
    vec4 r = vec4(1.0/slotDist[0], 1.0/slotDist[1], 1.0/slotDist[2], 1.0/slotDist[3]);
    n = r / (r.x + r.y + r.z + r.w);
  }
  float wx = clamp((4.0*n.x - 1.0) / 3.0, 0.0, 1.0);
  float wy = wx == 1.0 ? 0.0 : clamp(2.0*n.y / (1.0 - wx) - 0.5, 0.0, 1.0);
  float rest = (1.0 - wx) * (1.0 - wy);
  float wz = rest == 0.0 ? 0.0 : clamp(4.0*n.z / rest - 1.0, 0.0, 1.0);
  uint qx = uint(floor(wx*1023.0 + 0.5)), qy = uint(floor(wy*255.0 + 0.5)), qz = uint(floor(wz*63.0 + 0.5));
  uvec4 pos = uvec4(uint(slotPos[0].x) | (uint(slotPos[0].y) << 13u), uint(slotPos[1].x) | (uint(slotPos[1].y) << 13u),
                    uint(slotPos[2].x) | (uint(slotPos[2].y) << 13u), uint(slotPos[3].x) | (uint(slotPos[3].y) << 13u));
  return pos | uvec4((qx & 63u) << 26u, (((qx >> 6u) & 15u) << 26u) | ((qy & 3u) << 30u), ((qy >> 2u) & 63u) << 26u, qz << 26u);
}
)";

// Opens the full-screen fragment programs, whose single output is an unsigned integer vector; such
// a program must draw into an unsigned integer target, or the stored values are undefined.
std::string fragmentHeader()
{
    return std::string(ProgramText::kVersionHeader) + "in vec2 vuv0; \nout uvec4 ocolor0; \n";
}

// Fetches the vertices itself from buffer textures, so no vertex attributes are set up. A vertex
// spans seven two-float texels: floats 0 to 2 are the position, floats 3 and 4 the UV. With w at
// 0.5 the division turns uv - 0.5 into 2 * uv - 1, so UV 0 lands on -1 and UV 1 on +1, filling the
// target exactly.
std::string triangleVertexText()
{
    return std::string(ProgramText::kVersionHeader) + R"(
uniform samplerBuffer uvertsmp;
uniform usamplerBuffer uelemsmp;
flat out uint vindex;
void main() {
  uint v = texelFetch(uelemsmp, gl_VertexID).x;
  vec2 uv = vec2(texelFetch(uvertsmp, int(7u*v+1u)).y, texelFetch(uvertsmp, int(7u*v+2u)).x);
  gl_Position = vec4(uv - 0.5, 0.0, 0.5);
  vindex = uint(gl_VertexID / 3) + 1u;
}
)";
}

// The number is one-based because the target is cleared to zero: 0 then means that no triangle
// covers the texel, and readers subtract 1 to get the triangle back.
std::string triangleFragmentText()
{
    return std::string(ProgramText::kVersionHeader)
        + "flat in uint vindex; \nout uvec4 ocolor0; \n"
          "void main() { ocolor0 = uvec4(vindex); } \n";
}

// Whether any of the eight wrapped neighbours is covered.
const char* const kEdgeTest = R"(
bool qvxPadIsEdge(ivec2 p, ivec2 msk) {
  for (int y = -1; y <= 1; ++y) for (int x = -1; x <= 1; ++x)
    if ((x != 0 || y != 0) && texelFetch(utrismp, (p + ivec2(x, y)) & msk, 0).x != 0u) return true;
  return false;
}
)";

// Gives a covered texel 0, an empty texel with a covered neighbour 0x80 and any other texel 0xFF.
// The CPU reads these bytes back and turns them into index values and record numbers.
std::string classFragmentText()
{
    return fragmentHeader() + "uniform usampler2D utrismp; \nuniform ivec2 ufetchmsk; \n" + kEdgeTest + R"(
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  uint c = texelFetch(utrismp, p, 0).x != 0u ? 0u : (qvxPadIsEdge(p, ufetchmsk) ? 0x80u : 0xFFu);
  ocolor0 = uvec4(c);
}
)";
}

// Classifies every texel into the index map and sets one bit per edge texel in a mask of one word per 32
// texels of a row. Global atomics instead of a scan in shared memory: no barriers, which a CPU rasteriser
// pays for with a switch of every invocation.
std::string countComputeText()
{
    // The early return is needed because the group count is rounded up: a 16 texel wide map still
    // runs 32 invocations per row. An edge texel at (37, 5) sets bit 5 of the mask word at (1, 5).
    // Its index value (0x8000, 0) is provisional until the placement program writes the real
    // record number.
    return std::string(ProgramText::kComputeHeader) + R"(
layout(local_size_x = 32, local_size_y = 32) in;
layout(r32ui) uniform uimage2D umskimg;
layout(rg16ui) writeonly uniform uimage2D uindimg;
uniform usampler2D utrismp;
uniform uvec2 ufetchmsk;
)" + std::string(kEdgeTest)
        + R"(
void main() {
  ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  ivec2 msk = ivec2(ufetchmsk);
  if (p.x > msk.x || p.y > msk.y) return;
  bool inside = texelFetch(utrismp, p, 0).x != 0u;
  bool edge = !inside && qvxPadIsEdge(p, msk);
  imageStore(uindimg, p, edge ? uvec4(0x8000u, 0u, 0u, 0u) : (inside ? uvec4(0u, 0x8000u, 0u, 0u) : uvec4(0u, 0xFFFFu, 0u, 0u)));
  if (edge) imageAtomicOr(umskimg, ivec2(p.x >> 5, p.y), 1u << uint(p.x & 31));
}
)";
}

// Numbers each edge texel: its group's base plus the edge texels at or after it in the group (the rest of
// its row, then every later row of the group), counted from the masks, minus one.
std::string placeComputeText()
{
    // Suppose a group with base 10 has edge texels at bits 3 and 7 of one row and one more in a
    // later row. Bit 3 counts 3 and gets number 12, bit 7 counts 2 and gets 11, the last counts 1
    // and gets 10. So numbers run backwards within a group but stay unique and without gaps. The
    // record texel first holds the edge texel's own coordinates, which the record program reads
    // and replaces.
    return std::string(ProgramText::kComputeHeader) + R"(
layout(local_size_x = 32, local_size_y = 32) in;
layout(r32ui) readonly uniform uimage2D ucntimg;
layout(r32ui) readonly uniform uimage2D umskimg;
layout(rg16ui) writeonly uniform uimage2D uindimg;
layout(rgba32ui) writeonly uniform uimage2D ucmpimg;
uniform uvec2 ufetchmsk;
void main() {
  ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x > int(ufetchmsk.x) || p.y > int(ufetchmsk.y)) return;
  uint bits = imageLoad(umskimg, ivec2(p.x >> 5, p.y)).x;
  if ((bits & (1u << uint(p.x & 31))) == 0u) return;
  uint s = uint(bitCount(bits >> uint(p.x & 31)));
  int last = min(p.y | 31, int(ufetchmsk.y));
  for (int y = p.y + 1; y <= last; ++y) s += uint(bitCount(imageLoad(umskimg, ivec2(p.x >> 5, y)).x));
  uint r = imageLoad(ucntimg, ivec2(gl_WorkGroupID.xy)).x + s - 1u;
  imageStore(ucmpimg, ivec2(int(r & 0x1FFFu), int(r >> 13u)), uvec4(uint(p.x), uint(p.y), uint(p.x), uint(p.y)));
  imageStore(uindimg, p, uvec4(0x8000u | (r & 0x1FFFu), r >> 13u, 0u, 0u));
}
)";
}

// For an edge texel, the UV mapping of each covered neighbour's triangle is extended to the
// texel's centre, giving a surface point. Neighbouring texels, and texels on the triangles across
// that triangle's edges, compete by surface distance for four slots, kept nearest first and
// without duplicates. Where the two faces bend by more than about ten degrees, the part of the way
// beyond the crease is laid onto the adjacent plane before searching. The weights are inverse
// distances scaled to sum to one; a distance of zero gives the first slot everything.
std::string recordComputeText()
{
    // One invocation handles one record and touches only that record's texel, so reading and
    // writing the same image needs no ordering between invocations. Despite its name, uindexmsk is
    // the edge count and cuts off the unused end of the last row.
    return std::string(ProgramText::kComputeHeader) + "layout(local_size_x = 256) in; \n"
        + "layout(rgba32ui) uniform uimage2D ucmpimg; \n" + kRecordFunctions + R"(
void main() {
  uint r = gl_GlobalInvocationID.x + 8192u * gl_GlobalInvocationID.y;
  if (r >= uindexmsk) return;
  ivec2 at = ivec2(gl_GlobalInvocationID.xy);
  uvec4 d = imageLoad(ucmpimg, at);
  imageStore(ucmpimg, at, qvxSLPadRepeatComputeComposite(ivec2(d.xy)));
}
)";
}

// Does the compute program's work in a fragment pass. The edge coordinates come from a separate
// texture because the record map is the target here and cannot be read at the same time; texels
// past the last record become zero.
std::string recordFragmentText()
{
    return fragmentHeader() + "uniform usampler2D ucntsmp; \n" + kRecordFunctions + R"(
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  uint r = uint(at.x) + 8192u * uint(at.y);
  if (r >= uindexmsk) { ocolor0 = uvec4(0u); return; }
  ocolor0 = qvxSLPadRepeatComputeComposite(ivec2(texelFetch(ucntsmp, at, 0).xy));
}
)";
}

// Copies the index map and marks in depth the texels the flood keeps (0) and those it fills (1).
std::string floodMarkFragmentText()
{
    // An inside texel has y equal to 0x8000 and an edge texel has the top bit of x set. An outside
    // texel starts as (0, 0xFFFF) and matches neither, so it is left to the flood.
    return fragmentHeader() + R"(
uniform usampler2D uprevsmp;
void main() {
  uvec2 res = texelFetch(uprevsmp, ivec2(gl_FragCoord.xy), 0).xy;
  gl_FragDepth = (res.y == 0x8000u || res.x >= 0x8000u) ? 0.0 : 1.0;
  ocolor0 = uvec4(res, 0u, 0u);
}
)";
}

// One flood pass: an outside texel looks at eight texels one step away and keeps the coordinates
// with the smallest squared distance. A kept neighbour offers its own position, an already reached
// one passes on what it found, and one that has found nothing is skipped. Coordinates stay below
// 8192, so they can't be mistaken for the 0x8000 marks, and the largest squared distance, 2 * 8191
// * 8191, fits easily in 32 bits.
std::string floodFragmentText()
{
    // Forcing the depth test before shading is what lets the depth mark save the work on kept
    // texels.
    return fragmentHeader() + R"(
layout(early_fragment_tests) in;
uniform usampler2D uprevsmp;
uniform vec2 usize;
uniform float ustep;
bool qvxPadKeeps(uvec2 a) { return a.y == 0x8000u || a.x >= 0x8000u; }
uint qvxPadDist(ivec2 a, ivec2 b) { ivec2 d = a - b; return uint(d.x*d.x + d.y*d.y); }
void main() {
  uvec2 res = texture(uprevsmp, vuv0).xy;
  if (qvxPadKeeps(res)) { ocolor0 = uvec4(res, 0u, 0u); return; }
  ivec2 me = ivec2(trunc(vuv0 * usize));
  ivec2 top = ivec2(usize) - 1;
  uint best = res == uvec2(0u, 0xFFFFu) ? 0xFFFFFFFFu : qvxPadDist(me, ivec2(res));
  const vec2 offsets[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
                                  vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
  for (int i = 0; i < 8; ++i) {
    // Neighbours wrap around the texture's edges; a kept one is recorded where it really is, so that no
    // texel is sent to a border texel outside the islands.
    ivec2 at = clamp(ivec2(floor(fract(vuv0 + offsets[i] * ustep) * usize)), ivec2(0), top);
    uvec2 c = texelFetch(uprevsmp, at, 0).xy;
    if (qvxPadKeeps(c)) c = uvec2(at);
    else if (c == uvec2(0u, 0xFFFFu)) continue;
    uint d = qvxPadDist(me, ivec2(c));
    if (d < best) { best = d; res = c; }
  }
  ocolor0 = uvec4(res, 0u, 0u);
}
)";
}

OglTextureDesc descOf(uint32_t w, uint32_t h, GLenum format)
{
    OglTextureDesc d;
    d.width = w;
    d.height = h;
    d.internalFormat = format;
    return d;
}

// Every object one build makes, released at its end on every path: textures back to the pool, buffers,
// buffer textures, the bound program and a mapped pack buffer.
class BuildObjects
{
public:
    explicit BuildObjects(EngineRenderContext& context)
        : context_(context)
    {
    }
    // Unbinds before deleting or releasing, so no texture unit or program binding of this build
    // still refers to a texture that the pool may hand out again.
    ~BuildObjects()
    {
        glUseProgram(0);
        if (packBuffer) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
            // Still mapped only when the build ends between readBack and endReadBack.
            if (mapped)
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glDeleteBuffers(1, &packBuffer);
        }
        // The build binds textures on units 0 to 4, so this range covers them. A unit has separate
        // bindings for 2D and buffer textures, hence the two calls.
        for (int unit = 0; unit < 6; ++unit) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_BUFFER, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        if (bufferTextures[0] || bufferTextures[1])
            glDeleteTextures(2, bufferTextures);
        // Textures passed to keep have already left the list, so the caller's results are not
        // released here.
        for (const OglTexture& t : textures)
            context_.releaseTexture(t);
    }
    BuildObjects(const BuildObjects&) = delete;
    BuildObjects& operator=(const BuildObjects&) = delete;

    // Takes a pooled texture and records it for release. The contents are not cleared, so whoever
    // reads it must first clear it or write it in full.
    OglTexture texture(uint32_t w, uint32_t h, GLenum format)
    {
        OglTexture t = context_.acquireTexture(descOf(w, h, format));
        glBindTexture(GL_TEXTURE_2D, t.id);
        // Integer textures are incomplete with linear filtering and would not return their values,
        // so nearest filtering is set explicitly instead of relying on what the pooled texture
        // last had.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        textures.push_back(t);
        return t;
    }
    // Hands a texture to the caller: it is no longer released here.
    OglTexture keep(const OglTexture& t)
    {
        // Matches by GL name, since handles are copied freely: after the flood's swaps, whichever
        // of the two textures is current can be kept while the other stays in the list.
        textures.erase(
            std::remove_if(textures.begin(), textures.end(), [&](const OglTexture& o) { return o.id == t.id; }),
            textures.end());
        return t;
    }
    // Copies level 0 into the pack buffer and maps it, waiting for the GPU to finish. The result
    // is null if mapping fails. The pointer is valid until endReadBack, which must come before the
    // next readBack, as the same buffer is used again. The byte count must match the texture size
    // in the given format.
    void* readBack(const OglTexture& t, GLenum format, GLenum type, size_t bytes)
    {
        if (!packBuffer)
            glGenBuffers(1, &packBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
        // Rows are read as tightly packed. With the default alignment of 4, a map of one-byte
        // texels two wide would take 4 bytes per row instead of 2 and overrun the size given.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // With a pack buffer bound, the null pointer is an offset of 0 into that buffer, not an
        // address in client memory.
        glGetTexImage(GL_TEXTURE_2D, 0, format, type, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
        return mapped;
    }
    // Ends the mapping but keeps the buffer for a later read. Clearing the pointer stops the
    // destructor from unmapping a second time.
    void endReadBack()
    {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
        if (mapped)
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        mapped = nullptr;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    // Textures still owned by the build; the destructor returns them to the pool.
    std::vector<OglTexture> textures;
    // Buffer textures viewing the mesh's vertex and index buffers. They stay 0 when the mesh has
    // no triangles, and the record step uses them again after the triangle map.
    GLuint bufferTextures[2] = { 0, 0 };
    GLuint packBuffer = 0;
    void* mapped = nullptr;

private:
    EngineRenderContext& context_;
};

// The program must already be in use, because the uniform is set on the current program. The
// sampler object is removed from the unit so that the texture's own nearest and clamp settings
// apply.
void bindTexture(GLuint program, const char* name, int unit, GLenum target, GLuint texture)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindSampler(GLuint(unit), 0);
    glBindTexture(target, texture);
    glUniform1i(glGetUniformLocation(program, name), unit);
    glActiveTexture(GL_TEXTURE0);
}

// Replaces the whole of level 0, so the pixels must hold width * height tightly packed texels,
// including any unused end of the last row.
void upload(const OglTexture& t, GLenum format, GLenum type, const void* pixels)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(t.desc.width), GLsizei(t.desc.height), format, type, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Binds an unsigned-integer target, cleared to zero.
void bindClearedTarget(EngineRenderContext& context, const OglTexture& target)
{
    // Leaves the framebuffer bound so that the caller can draw on top of the cleared target; the
    // caller unbinds it afterwards.
    OglStates states;
    context.bindRenderTarget(target, states);
    context.glState()->setStates(states);
    const GLuint zero[4] = { 0, 0, 0, 0 };
    // An integer target needs this call: glClear leaves undefined values in integer colour
    // buffers.
    glClearBufferuiv(GL_COLOR, 0, zero);
}

// Draws one full-screen pass of the bound program into `target`.
void drawInto(EngineRenderContext& context, const OglTexture& target)
{
    OglStates states;
    context.bindRenderTarget(target, states);
    context.glState()->setStates(states);
    context.drawTriangle();
    // Detaches the pass from the target before later steps sample it or read it back.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The sides are powers of two, so size - 1 works as a wrap mask: at width 1024, column -1 & 1023
// is 1023, the opposite border. The last two components of usize turn texel centres into UVs.
void setRecordUniforms(GLuint program, uint32_t w, uint32_t h, uint32_t edgeCount)
{
    glUniform2ui(glGetUniformLocation(program, "ufetchmsk"), w - 1, h - 1);
    glUniform1ui(glGetUniformLocation(program, "uindexmsk"), edgeCount);
    glUniform4f(glGetUniformLocation(program, "usize"), float(w), float(h), 1.f / float(w), 1.f / float(h));
}

} // namespace

void setPadMapsComputeDisabledForTests(bool disabled)
{
    computeDisabledForTests = disabled;
}

// Turns normalised weights, sorted from largest to smallest, into three values that use the full
// range from 0 to 1. The largest of four is at least 1/4, the next at least 1/3 of what remains,
// the third at least 1/2 of the rest, so only the part above each bound is stored. Weights 0.4,
// 0.3, 0.2 and 0.1 give 0.2, 0.25 and 1/3; four equal weights give three zeros. The record shader
// holds the same formulas, so the two must change together.
std::array<float, 3> padNestedWeights(float n0, float n1, float n2)
{
    const float wx = std::clamp((4.f * n0 - 1.f) / 3.f, 0.f, 1.f);
    // With the whole weight on the first slot, wx is 1 and the division would be by zero. The
    // value then has no effect, so 0 is used; the next two lines guard wz in the same way.
    const float wy = wx == 1.f ? 0.f : std::clamp(2.f * n1 / (1.f - wx) - 0.5f, 0.f, 1.f);
    const float rest = (1.f - wx) * (1.f - wy);
    const float wz = rest == 0.f ? 0.f : std::clamp(4.f * n2 / rest - 1.f, 0.f, 1.f);
    return { wx, wy, wz };
}

// Each word holds a 13-bit x and a 13-bit y in its low 26 bits. The 24 weight bits (10, 8 and 6)
// are spread over the four top ends of six bits each. This must match the packing at the end of
// the record shader and the reading in unpackPadRecord.
std::array<uint32_t, 4> packPadRecord(const EnginePadRecord& record)
{
    // Rounds to the nearest step after clamping, so 1 becomes exactly the scale, such as 1023, and
    // can't spill into the neighbouring field.
    const auto q = [](float v, float scale) { return uint32_t(std::floor(std::clamp(v, 0.f, 1.f) * scale + 0.5f)); };
    const uint32_t qx = q(record.weights[0], 1023.f), qy = q(record.weights[1], 255.f), qz = q(record.weights[2], 63.f);
    std::array<uint32_t, 4> w;
    for (size_t k = 0; k < 4; ++k)
        w[k] = (record.positions[k][0] & 0x1FFFu) | ((record.positions[k][1] & 0x1FFFu) << 13);
    // Weights 0.2, 0.25 and 1/3 become 205, 64 and 21. 205 is split into 13 here and 3 in the next
    // word; 64 into 0 at bits 30 and 31 and 16 in the third word; 21 goes whole into the fourth.
    w[0] |= (qx & 63u) << 26;
    w[1] |= (((qx >> 6) & 15u) << 26) | ((qy & 3u) << 30);
    w[2] |= ((qy >> 2) & 63u) << 26;
    w[3] |= qz << 26;
    return w;
}

// Returns the stored weights as packed, and in mixWeights the shares to blend with: the first
// slot's share of everything, the second's share of the remainder and the third's share of what
// then remains, with the fourth taking the rest.
EnginePadRecord unpackPadRecord(const std::array<uint32_t, 4>& c, std::array<float, 3>& mixWeights)
{
    EnginePadRecord r;
    for (size_t k = 0; k < 4; ++k)
        r.positions[k] = { c[k] & 0x1FFFu, (c[k] >> 13) & 0x1FFFu };
    // Shifting by 20 moves bits 26 to 29 down to bits 6 to 9, directly above the six low bits from
    // the first word: 13 + 3 * 64 gives 205 again.
    const uint32_t w0 = (c[0] >> 26) + ((c[1] >> 20) & 0x3c0u);
    const uint32_t w1 = (c[1] >> 30) + ((c[2] >> 26) << 2);
    const uint32_t w2 = c[3] >> 26;
    r.weights = { float(w0) / 1023.f, float(w1) / 255.f, float(w2) / 63.f };
    // Undoes padNestedWeights and the scaling in one step: 1/1364 is 0.75/1023, and 2/765 is
    // (2/3)/255. Stored values 205, 64 and 21 give about 0.400, 0.501 and 0.667, so the slots get
    // back roughly 0.4, 0.3, 0.2 and 0.1.
    mixWeights = { float(w0) / 1364.f + 0.25f, float(w1) * 2.f / 765.f + 1.f / 3.f, float(w2) / 126.f + 0.5f };
    return r;
}

// Needs the render context's GL context to be current. On success the textures in the result
// belong to the caller. With no edge texels there is no record map, and its handle stays as the
// reset left it.
bool buildPadMapTextures(EngineRenderContext& context, const EngineMeshBuffers& mesh, int32_t log2Width,
    int32_t log2Height, EnginePadMapTextures& out)
{
    // Reset before any check, so a refused build doesn't leave results of an earlier one behind.
    out = EnginePadMapTextures {};
    // Records keep coordinates in 13 bits and the index map needs them below 0x8000, which is why
    // the sides are limited.
    if (log2Width < 0 || log2Height < 0 || log2Width > kPadMapMaxLog2 || log2Height > kPadMapMaxLog2) {
        logWarning(EngineLogChannels::kEngineOutput,
            QStringLiteral("Pad maps refused for a texture set of 2^%1 x 2^%2 texels: at most 8192 on each side; "
                           "converting without padding")
                .arg(log2Width)
                .arg(log2Height));
        return false;
    }
    const uint32_t w = 1u << log2Width, h = 1u << log2Height;
    const uint32_t triangles = mesh.triangleCount();
    const bool compute = glCapabilities().computeShader && glCapabilities().shaderImageLoadStore
        && !computeDisabledForTests && glDispatchCompute != nullptr && glMemoryBarrier != nullptr;
    out.usedCompute = compute;
    OglUtils::OglProgramCache& programs = context.programs();
    BuildObjects objects(context);

    // Step 1: the triangle map, 1 + the triangle number where a triangle lies.
    const OglTexture triMap = objects.texture(w, h, GL_R32UI);
    {
        // Cleared even when the mesh has no triangles: the map then reads as empty everywhere, no
        // edge texel is found, and the later steps still give a valid index map.
        bindClearedTarget(context, triMap);
        if (triangles > 0 && mesh.mesh()) {
            glGenTextures(2, objects.bufferTextures);
            glBindTexture(GL_TEXTURE_BUFFER, objects.bufferTextures[0]);
            // Views the vertex buffer as pairs of floats, seven pairs or 56 bytes per vertex, the
            // layout the shaders count on. A different vertex layout means changing the fetches in
            // the shader texts too.
            glTexBuffer(GL_TEXTURE_BUFFER, GL_RG32F, mesh.mesh()->vertices().id());
            glBindTexture(GL_TEXTURE_BUFFER, objects.bufferTextures[1]);
            glTexBuffer(GL_TEXTURE_BUFFER, GL_R32UI, mesh.mesh()->indexBuffer());
            glBindTexture(GL_TEXTURE_BUFFER, 0);
            OglProgram* p = programs.program(triangleVertexText(), triangleFragmentText());
            glUseProgram(p->id());
            bindTexture(p->id(), "uvertsmp", 0, GL_TEXTURE_BUFFER, objects.bufferTextures[0]);
            bindTexture(p->id(), "uelemsmp", 1, GL_TEXTURE_BUFFER, objects.bufferTextures[1]);
            // The draw reads no vertex attributes, but core profile contexts still require a bound
            // vertex array.
            glBindVertexArray(context.glState()->vertexArray());
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(3 * triangles));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Steps 2 and 3: classification and numbering of the edge texels.
    const OglTexture index = objects.texture(w, h, GL_RG16UI);
    OglTexture positions; // fragment path: the edge texels' coordinates by record number
    OglTexture records;
    uint32_t edgeCount = 0;
    const std::vector<int32_t> adjacencyList = triangleAdjacency(mesh);
    if (compute) {
        // Rounded up so that sides below 32 texels still get one group; the shaders skip the
        // invocations outside the map.
        const uint32_t gw = (w + 31) / 32, gh = (h + 31) / 32;
        const OglTexture masks = objects.texture(gw, h, GL_R32UI);
        // The count program only ever sets bits, so whatever the pooled texture held before has to
        // be zeroed first.
        bindClearedTarget(context, masks);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        OglProgram* count = programs.computeProgram(countComputeText());
        glUseProgram(count->id());
        bindTexture(count->id(), "utrismp", 0, GL_TEXTURE_2D, triMap.id);
        glUniform2ui(glGetUniformLocation(count->id(), "ufetchmsk"), w - 1, h - 1);
        glBindImageTexture(0, masks.id, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);
        glUniform1i(glGetUniformLocation(count->id(), "umskimg"), 0);
        glBindImageTexture(1, index.id, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RG16UI);
        glUniform1i(glGetUniformLocation(count->id(), "uindimg"), 1);
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_FRAMEBUFFER_BARRIER_BIT);
        glDispatchCompute(gw, gh, 1);
        // Makes the shader's image writes visible to the texture copy that follows; without it the
        // masks could be read back before they are complete.
        glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT | GL_PIXEL_BUFFER_BARRIER_BIT);
        const auto* rowMasks = static_cast<const uint32_t*>(
            objects.readBack(masks, GL_RED_INTEGER, GL_UNSIGNED_INT, size_t(gw) * h * 4));
        glFlush();
        // Group bases in group order, from the edge texels each group's masks hold.
        std::vector<uint32_t> bases(size_t(gw) * gh, 0);
        for (uint32_t gy = 0; gy < gh; ++gy)
            for (uint32_t gx = 0; gx < gw; ++gx) {
                // A running total: groups with 3, 0 and 5 edge texels get bases 0, 3 and 3, and
                // the edge count ends at 8. The total also sets the size of the record map, which
                // is why the masks are read back before placement.
                bases[size_t(gy) * gw + gx] = edgeCount;
                for (uint32_t y = 32 * gy; y < std::min(h, 32 * gy + 32) && rowMasks; ++y)
                    edgeCount += uint32_t(__builtin_popcount(rowMasks[size_t(y) * gw + gx]));
            }
        objects.endReadBack();
        if (edgeCount > 0) {
            // Holds the base number of each group, not its count, under the name ucntimg in the
            // shader.
            const OglTexture counts = objects.texture(gw, gh, GL_R32UI);
            upload(counts, GL_RED_INTEGER, GL_UNSIGNED_INT, bases.data());
            // Records lie in rows of 8192: record 9000 is at column 808 of row 1, and 10000
            // records need two rows. The shaders split the number with & 0x1FFF and >> 13 to
            // match.
            records = objects.texture(8192, (edgeCount + 8191) / 8192, GL_RGBA32UI);
            OglProgram* place = programs.computeProgram(placeComputeText());
            glUseProgram(place->id());
            glUniform2ui(glGetUniformLocation(place->id(), "ufetchmsk"), w - 1, h - 1);
            glBindImageTexture(0, counts.id, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R32UI);
            glUniform1i(glGetUniformLocation(place->id(), "ucntimg"), 0);
            glBindImageTexture(1, index.id, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RG16UI);
            glUniform1i(glGetUniformLocation(place->id(), "uindimg"), 1);
            glBindImageTexture(2, records.id, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32UI);
            glUniform1i(glGetUniformLocation(place->id(), "ucmpimg"), 2);
            glBindImageTexture(3, masks.id, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R32UI);
            glUniform1i(glGetUniformLocation(place->id(), "umskimg"), 3);
            // Placement reads the masks and overwrites the provisional index values, so the first
            // dispatch's image writes have to be visible by now.
            glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
            glDispatchCompute(gw, gh, 1);
        }
    } else {
        const OglTexture classes = objects.texture(w, h, GL_R8UI);
        OglProgram* classify = programs.program(ProgramText::fullScreenVertexSource(), classFragmentText());
        glUseProgram(classify->id());
        bindTexture(classify->id(), "utrismp", 0, GL_TEXTURE_2D, triMap.id);
        glUniform2i(glGetUniformLocation(classify->id(), "ufetchmsk"), int32_t(w - 1), int32_t(h - 1));
        drawInto(context, classes);
        const auto* cls
            = static_cast<const uint8_t*>(objects.readBack(classes, GL_RED_INTEGER, GL_UNSIGNED_BYTE, size_t(w) * h));
        glFlush();
        // Two values per texel for the index map, and below it the edge texels' coordinates in
        // record order. Numbers follow the rows of the whole map here, unlike the group order of
        // the compute path; readers find a record through the index map, so the order itself
        // doesn't matter.
        std::vector<uint16_t> values(size_t(w) * h * 2);
        std::vector<uint16_t> list;
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            // If the read-back failed, every texel counts as outside: no records are made and the
            // flood is skipped.
            const uint8_t c = cls ? cls[i] : 0xFF;
            if (c == 0x80) {
                const std::array<uint16_t, 2> v = padEdgeIndexValue(edgeCount++);
                values[2 * i] = v[0];
                values[2 * i + 1] = v[1];
                list.push_back(uint16_t(i % w));
                list.push_back(uint16_t(i / w));
            } else {
                values[2 * i] = 0;
                values[2 * i + 1] = c == 0 ? kPadInside : kPadNothingFound;
            }
        }
        objects.endReadBack();
        upload(index, GL_RG_INTEGER, GL_UNSIGNED_SHORT, values.data());
        if (edgeCount > 0) {
            const uint32_t rows = (edgeCount + 8191) / 8192;
            // Filled up with zeros to whole rows, because the upload covers the full texture:
            // 10000 edge texels need 2 * 8192 * 2 = 32768 values.
            list.resize(size_t(rows) * 8192 * 2, 0);
            positions = objects.texture(8192, rows, GL_RG16UI);
            upload(positions, GL_RG_INTEGER, GL_UNSIGNED_SHORT, list.data());
            records = objects.texture(8192, rows, GL_RGBA32UI);
        }
    }

    // Step 4: the edge records.
    if (edgeCount > 0) {
        // One RGBA texel per triangle, with its neighbours in the first three components, so the
        // list copied in must have four entries per triangle. Unused texels keep 0xFFFFFFFF, which
        // the shader takes as no neighbour. At least one row is made so that the texture is never
        // empty.
        const uint32_t adjacencyRows = std::max<uint32_t>(1, (triangles + 8191) / 8192);
        std::vector<uint32_t> adjacency(size_t(adjacencyRows) * 8192 * 4, 0xFFFFFFFFu);
        std::memcpy(adjacency.data(), adjacencyList.data(), adjacencyList.size() * 4);
        const OglTexture adjacencyMap = objects.texture(8192, adjacencyRows, GL_RGBA32UI);
        upload(adjacencyMap, GL_RGBA_INTEGER, GL_UNSIGNED_INT, adjacency.data());
        OglProgram* p = compute ? programs.computeProgram(recordComputeText())
                                : programs.program(ProgramText::fullScreenVertexSource(), recordFragmentText());
        glUseProgram(p->id());
        bindTexture(p->id(), "utrismp", 0, GL_TEXTURE_2D, triMap.id);
        bindTexture(p->id(), "uvertsmp", 1, GL_TEXTURE_BUFFER, objects.bufferTextures[0]);
        bindTexture(p->id(), "uelemsmp", 2, GL_TEXTURE_BUFFER, objects.bufferTextures[1]);
        bindTexture(p->id(), "uadjsmp", 3, GL_TEXTURE_2D, adjacencyMap.id);
        setRecordUniforms(p->id(), w, h, edgeCount);
        if (compute) {
            glBindImageTexture(2, records.id, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA32UI);
            glUniform1i(glGetUniformLocation(p->id(), "ucmpimg"), 2);
            // The records still hold the coordinates written by placement; they must be visible
            // before this program reads and replaces them.
            glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
            // 32 groups of 256 invocations cover one row of 8192 records, with one group row per
            // texture row.
            glDispatchCompute(32, (edgeCount + 8191) / 8192, 1);
        } else {
            bindTexture(p->id(), "ucntsmp", 4, GL_TEXTURE_2D, positions.id);
            drawInto(context, records);
        }
    }
    if (compute) {
        // What the dispatches wrote is read by texture fetches and copies from here on.
        glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT | GL_FRAMEBUFFER_BARRIER_BIT);
        // Image bindings outlive the program, so they are cleared before the textures are used as
        // targets or returned to the pool.
        for (GLuint unit = 0; unit < 4; ++unit)
            glBindImageTexture(unit, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R32UI);
    }

    // Step 5: the jump flood, from the index map. Inside and edge texels keep their value in every pass, so
    // both textures of the ping-pong start as the index map and a depth mark culls those texels before they
    // are shaded: each pass runs over the outside texels only.
    OglTexture current = index;
    // Without edge texels there is nothing to spread, so the index map is already final.
    if (edgeCount > 0) {
        const OglTexture other = objects.texture(w, h, GL_RG16UI);
        const OglTexture mark = objects.texture(w, h, GL_DEPTH_COMPONENT32F);
        OglProgram* copy = programs.program(ProgramText::fullScreenVertexSource(), floodMarkFragmentText());
        glUseProgram(copy->id());
        bindTexture(copy->id(), "uprevsmp", 0, GL_TEXTURE_2D, index.id);
        {
            OglStates states;
            states.set(OglStates::DepthTest, true);
            // Always passing makes the pass write depth at every texel, whatever the pooled depth
            // texture held. The test has to be enabled all the same, since GL writes no depth
            // while it is off.
            states.depthFunc = GL_ALWAYS;
            states.depthMask = true;
            context.bindRenderTarget(other, states, mark);
            context.glState()->setStates(states);
            context.drawTriangle();
        }
        OglTexture next = other;
        OglProgram* flood = programs.program(ProgramText::fullScreenVertexSource(), floodFragmentText());
        glUseProgram(flood->id());
        glUniform2f(glGetUniformLocation(flood->id(), "usize"), float(w), float(h));
        const GLint stepLocation = glGetUniformLocation(flood->id(), "ustep");
        // The longer side decides the number of passes: 1024 x 256 takes 10. Steps are in UV
        // units, so the first reaches 512 texels across and 128 down, and the last reaches one
        // texel across and less than one down.
        const int32_t passes = std::max(log2Width, log2Height);
        float step = 0.5f;
        OglStates states;
        // The full-screen triangle lies at depth 0.5: it passes over the filled texels (1) only.
        states.set(OglStates::DepthTest, true);
        states.depthFunc = GL_LESS;
        // Writing depth would put 0.5 where 1 was after the first pass, and 0.5 is not less than
        // 0.5, so every later pass would be culled.
        states.depthMask = false;
        for (int32_t i = 0; i < passes; ++i, step *= 0.5f) {
            glUniform1f(stepLocation, step);
            bindTexture(flood->id(), "uprevsmp", 0, GL_TEXTURE_2D, current.id);
            context.bindRenderTarget(next, states, mark);
            context.glState()->setStates(states);
            context.drawTriangle();
            // After the swap, current is the texture just written. Culled texels are missing from
            // no pass, because both textures already hold their final values.
            std::swap(current, next);
        }
        // The mark goes back to the pool: the shared framebuffer must not keep it attached.
        context.attachTargets(current);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        out.floodPasses = passes;
    }
    // Depending on whether the number of passes is even or odd, this is the original index texture
    // or its copy; the other one goes back to the pool.
    out.index = objects.keep(current);
    if (edgeCount > 0)
        out.records = objects.keep(records);
    out.edgeCount = edgeCount;
    return true;
}

// Returns false when the mesh cache, the surface pool or its render context is missing, or when
// the size is refused. In these cases the pair is not touched, so maps from an earlier build stay
// in place.
bool buildPadMaps(EngineMeshMaps& pair, EngineTextureSetContext& context)
{
    EngineMeshCache* cache = EngineMeshCache::acquire(context);
    EngineSurfacePool* pool = context.frame().backEnd().surfacePool;
    if (!cache || !pool || !pool->renderContext())
        return false;
    EnginePadMapTextures maps;
    if (!buildPadMapTextures(
            *pool->renderContext(), cache->meshBuffers(), context.resolutionLog2X(), context.resolutionLog2Y(), maps))
        return false;
    // The old pair goes, record map first.
    pair.second = EngineSurfaceRef();
    // The surfaces are replaced only after the build has succeeded.
    pair.first = pool->createSurface();
    pair.first->reformat(maps.index);
    pair.second = pool->createSurface();
    // With no edge texels the second surface is still created but gets no texture, so users of the
    // pair find a surface object there either way.
    if (maps.records.id != 0)
        pair.second->reformat(maps.records);
    return true;
}

} // namespace Qvx::PaintEngine
