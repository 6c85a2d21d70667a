/*
 * Works out on the CPU what each texel of a padded output holds and compares that with RGBA8
 * bytes. `PostProcessReference::at` follows the index map to the texel or taps a colour comes
 * from, then applies green flip, padding, alpha mode and the flat-normal rule in that order, with
 * the coverage found where the colour was taken. `referenceMismatch` runs it over the whole image
 * and returns the differences as text. `paddingCases` supplies settings only: `roi`, `uvSpace`,
 * `normalMap` and `back` are set on the reference itself before the comparison.
 */
#pragma once

// The output post-processing of one texel computed on the CPU from the description of the pass, over any pad
// maps: `Maps` gives the side N, the index map (advX, advY), an edge texel's taps (four positions and the three
// mixing weights), whether a texel belongs to a triangle, and the coverage mask; and the table of padding,
// matte, dilation and green-flip cases the resolved output is checked on.

#include "paintengine/src/core/EngineOutput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintEngine::Test {

using P = PostProcessSettings;

using Rgba = std::array<float, 4>;

// Weight 0 gives `a` and weight 1 gives `b`; `t` is not clamped.
inline Rgba mixRgba(const Rgba& a, const Rgba& b, float t)
{
    return { a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t };
}

// The post-processing of every texel, written from the description of the pass; `roi` (texels, half-open) is
// where the source has pixels.
template <class Maps> struct PostProcessReference
{
    // Maps and source bytes are held by reference, so both must outlive the reference object.
    const Maps& maps;
    const std::vector<uint8_t>& src;
    std::array<int, 4> roi { 0, 0, Maps::N, Maps::N };
    bool uvSpace = false;
    // A normal map: transparent padding lowers alpha only, and a texel without alpha holds the flat normal.
    bool normalMap = false;
    Rgba back { 0.5f, 0.5f, 0.5f, 1.f };

    static constexpr int N = Maps::N;

    bool inRoi(int x, int y) const { return x >= roi[0] && y >= roi[1] && x < roi[2] && y < roi[3]; }
    Rgba source(int x, int y) const
    {
        // Pixels outside the region read as transparent black, whatever bytes `src` holds there.
        if (!inRoi(x, y))
            return { 0.f, 0.f, 0.f, 0.f };
        const size_t i = (size_t(y) * N + size_t(x)) * 4;
        return { src[i] / 255.f, src[i + 1] / 255.f, src[i + 2] / 255.f, src[i + 3] / 255.f };
    }
    bool triangle(int x, int y) const { return x >= 0 && y >= 0 && x < N && y < N && maps.triangle(x, y); }
    // Around the texture's edges, as the UV-space search looks.
    static int wrap(int c) { return ((c % N) + N) % N; }
    // The order matters: the UV-space search keeps the earlier entry on equal distance, and the
    // fallback below takes the first match, so axis neighbours win over diagonals.
    static constexpr int kNeighbours[8][2]
        = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { -1, -1 }, { 1, -1 }, { -1, 1 } };

    Rgba at(const P& s, int x, int y) const
    {
        Rgba col;
        float msk;
        if (s.dilation != 0) {
            int sx = x, sy = y;
            int ax = maps.advX(x, y), ay = maps.advY(x, y);
            // With bit 0x8000 clear in both parts, the entry is the position of another texel to
            // borrow from. A dilation of 1 never follows it, a negative one follows it at any
            // distance, and otherwise the reach is dilation - 1: at 3, an offset of (1, 1) is
            // followed (1.41 <= 2) and one of (2, 1) is not (2.24).
            const bool outside = (ax & 0x8000) == 0 && (ay & 0x8000) == 0;
            if (s.dilation != 1 && outside
                && (s.dilation < 0 || std::hypot(float(ax - x), float(ay - y)) <= float(s.dilation - 1))) {
                sx = ax;
                sy = ay;
                // The entry is read again at the new position, since the flag there decides
                // whether the colour comes from taps or straight from that texel.
                ax = maps.advX(sx, sy);
                ay = maps.advY(sx, sy);
            }
            if (ax & 0x8000) {
                if (uvSpace) {
                    float best = 3.4e38f;
                    int bx = sx, by = sy;
                    // Candidates surround the texel arrived at, but distance is measured from the
                    // texel being shaded, before wrapping, so a neighbour across the border still
                    // counts as near. Without a hit the position stays put.
                    for (const auto& n : kNeighbours) {
                        const int nx = sx + n[0], ny = sy + n[1];
                        const float d = std::hypot(float(nx - x), float(ny - y));
                        if (d < best && triangle(wrap(nx), wrap(ny))) {
                            best = d;
                            bx = wrap(nx);
                            by = wrap(ny);
                        }
                    }
                    sx = bx;
                    sy = by;
                    col = source(sx, sy);
                } else {
                    typename Maps::Taps t = maps.taps(sx, sy);
                    bool in[4];
                    for (int k = 0; k < 4; ++k)
                        in[k] = inRoi(t.x[k], t.y[k]);
                    // The mask is later read at the first tap, even when that tap lies outside the
                    // region and adds no colour.
                    sx = t.x[0];
                    sy = t.y[0];
                    // Taps outside the region lose their weight to the remaining ones, so their
                    // transparent black cannot bleed in. With only tap 2 inside, the weights
                    // become 0, 0 and 1, and the nested mix returns tap 2 alone.
                    if (in[0] || in[1] || in[2] || in[3]) {
                        if (!in[0])
                            t.w[0] = 0.f;
                        if (!in[1] && !in[2] && !in[3])
                            t.w[0] = 1.f;
                        if (!in[1])
                            t.w[1] = 0.f;
                        if (!in[2] && !in[3])
                            t.w[1] = 1.f;
                        if (!in[2])
                            t.w[2] = 0.f;
                        if (!in[3])
                            t.w[2] = 1.f;
                        col = mixRgba(mixRgba(mixRgba(source(t.x[3], t.y[3]), source(t.x[2], t.y[2]), t.w[2]),
                                          source(t.x[1], t.y[1]), t.w[1]),
                            source(t.x[0], t.y[0]), t.w[0]);
                    } else {
                        // No tap has pixels: the first neighbour of the shaded texel that belongs
                        // to a triangle is used, without wrapping; failing that, the first tap
                        // stays.
                        for (const auto& n : kNeighbours)
                            if (triangle(x + n[0], y + n[1])) {
                                sx = x + n[0];
                                sy = y + n[1];
                                break;
                            }
                        col = source(sx, sy);
                    }
                }
            } else {
                col = source(sx, sy);
            }
            msk = maps.mask[size_t(sy) * N + size_t(sx)] / 255.f;
        } else {
            col = source(x, y);
            msk = maps.mask[size_t(y) * N + size_t(x)] / 255.f;
        }
        // Flipped before padding, so the backing colour keeps its own green and zero padding still
        // ends at 0.
        if (s.flipGreen)
            col[1] = 1.f - col[1];
        // A normal map padded by coverage is padded transparent.
        if (normalMap && (s.paddingFill == P::PaddingZero || s.paddingFill == P::PaddingCoverage))
            col[3] *= msk;
        else if (s.paddingFill == P::PaddingZero)
            for (float& c : col)
                c *= msk;
        else if (s.paddingFill == P::PaddingColor)
            col = mixRgba(back, col, msk);
        if (s.alphaMode == P::AlphaMatte) {
            // Uncovered texels get t = 1 and keep their padded colour; covered ones blend over
            // `back` by alpha. Full coverage, alpha 0.25 and red 1 over 0.5 give 0.625. Alpha
            // itself is unchanged.
            const float t = std::max(col[3], 1.f - msk);
            for (int c = 0; c < 3; ++c)
                col[size_t(c)] = back[size_t(c)] + (col[size_t(c)] - back[size_t(c)]) * t;
        } else if (s.alphaMode == P::AlphaPremultiplyTiled) {
            for (int c = 0; c < 3; ++c)
                col[size_t(c)] *= col[3];
        }
        // Last, so that premultiplying by zero alpha cannot turn the flat normal black.
        if (normalMap && col[3] <= 0.f)
            col = { 0.5f, 0.5f, 1.f, col[3] };
        return col;
    }
};

// Empty when the RGBA8 result matches the reference within one level everywhere, else what differs first.
template <class Reference>
std::string referenceMismatch(const std::vector<uint8_t>& got, const Reference& ref, const P& s)
{
    constexpr int n = Reference::N;
    if (got.size() != size_t(n) * n * 4)
        return "wrong size";
    int bad = 0;
    std::string first;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const Rgba want = ref.at(s, x, y);
            for (int c = 0; c < 4; ++c) {
                const float g = got[(size_t(y) * n + size_t(x)) * 4 + size_t(c)];
                // The expected value is not rounded to a whole level; the extra 0.01 absorbs float
                // error at a difference of exactly one. Channel values are counted, not texels.
                if (std::abs(g - want[size_t(c)] * 255.f) > 1.01f) {
                    if (bad++ == 0)
                        first = "x=" + std::to_string(x) + " y=" + std::to_string(y) + " c=" + std::to_string(c)
                            + " got " + std::to_string(g) + " want " + std::to_string(want[size_t(c)] * 255.f);
                }
            }
        }
    return bad ? std::to_string(bad) + " values differ, first " + first : "";
}

struct PaddingCase
{
    const char* name;
    P settings;
    int32_t channel = 1;
    int paddingMode = 1;
};

inline std::vector<PaddingCase> paddingCases()
{
    // Settings are given by position, so the rows depend on the order in which `P` takes them.
    // Rows that stop after the settings use 1 for both channel and padding mode.
    return {
        { "zero padding", { 2, 0, 2 } },
        { "colour padding", { 2, 0, 1 } },
        { "matte", { 2, 2, 0 } },
        { "premultiplied", { 2, 1, 0 } },
        { "green flip and zero padding", { 2, 0, 2, 0, false, true } },
        { "unlimited dilation through the composite table", { 2, 0, 0, -1 } },
        { "dilation of the ring only", { 2, 0, 0, 1 } },
        { "dilation of two texels beyond the ring", { 2, 0, 0, 3 } },
        { "dilation with matte", { 2, 2, 0, 3 } },
        { "dilation with colour padding and premultiplication", { 2, 1, 1, -1 } },
        { "a normal channel dilates in UV space", { 2, 0, 0, -1 }, 0x400000, 1 },
        { "a normal channel padded transparent keeps its normals", { 2, 0, 2, 3 }, 0x400000, 1 },
        { "a normal channel padded by coverage keeps its normals", { 2, 0, 3, 3 }, 0x400000, 1 },
        { "a normal channel without padding", { 2, 0, 0, 0 }, 0x400000, 1 },
        { "UV-space padding mode dilates in UV space", { 2, 0, 2, 4 }, 1, 0 },
    };
}

} // namespace Qvx::PaintEngine::Test
