#pragma once

// An independent reading of a view's UV render for the tests of every module that runs the visibility pass: the
// numpy decoder beside the svt tests turns the texels into the visibility bits of each texture of the pool.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace Qvx::SVT {

class SVTSparsePool;
class SVTTileBitmap;

// numpy's bit block of each texture of the pool, by its slot (registry index + 1), as the bytes of its 64-bit
// words. `texels`: height rows of width RGBA8UI texels, bottom row first. Empty, with `error` set, when python3
// with numpy does not answer.
std::map<int32_t, QByteArray> decodeUvRenderWithNumpy(
    int width, int height, const std::vector<uint8_t>& texels, const SVTSparsePool& pool, QString* error = nullptr);

// A bitmap's words as the bytes the decoder prints.
QByteArray bitmapBytes(const SVTTileBitmap& bitmap);

} // namespace Qvx::SVT
