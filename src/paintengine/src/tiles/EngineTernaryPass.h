#pragma once

// The opener of three-input passes (destination, source, mask). When every input's block content is known
// without reading pixels (empty, storage-less, or read packed), the content flag of every output block is
// folded on the CPU before drawing, and the output's write cursor may then write it packed: blocks that come
// out all zero, all one or one value need no pixels.

#include "oglutils/src/OglProgram.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

#include <array>
#include <boost/optional.hpp>
#include <cstdint>
#include <functional>

namespace Qvx::PaintEngine {

class EngineSurfaceReaderBase;

// Folds the inputs' block content into output flags over `blockRect` (blocks of the output layout's shift,
// in the tile's frame). `flags` holds 2-bit flags of blockRect's blocks, rows of ceil(width / 16) words,
// starting cleared. Returns a status the renderer may use; the opener ignores it.
using EngineTernaryFold = std::function<int32_t(
    const EngineRect& blockRect, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& inputs)>;
// The built-in fold of a mode number; the three-input renderers register theirs.
using EngineTernaryFoldByMode = int32_t (*)(
    uint8_t mode, const EngineRect& blockRect, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& inputs);
void setTernaryFoldByMode(EngineTernaryFoldByMode fold);
// The 2-bit content flag of block (x, y) of an input as the opener describes it.
uint32_t blockContentFlag(const EngineTileSourceInfo& in, int32_t x, int32_t y);
// blockContentFlag of blocks [x0, x1) of row y, one byte each into out[0 .. x1 - x0).
void blockContentFlagsOfRow(const EngineTileSourceInfo& in, int32_t y, int32_t x0, int32_t x1, uint8_t* out);

// The three readers of a three-input renderer.
struct EngineTernaryReaders
{
    EngineSurfaceReaderBase* destination = nullptr;
    EngineSurfaceReaderBase* source = nullptr;
    EngineSurfaceReaderBase* mask = nullptr;
    // An optional fourth input (source 3), read only by the renderers that have one.
    EngineSurfaceReaderBase* fourth = nullptr;
};

// Builds `set` in place over the pass and the three cursors, folds and opens the output.
EngineTileCursorSet& openTernaryPass(boost::optional<EngineTileCursorSet>& set, const EngineTilePassDesc& pass,
    const EngineTernaryFold& fold, EngineTileReadCursor& destination, EngineTileReadCursor& source,
    EngineTileReadCursor& mask, EngineTileReadCursor* fourth = nullptr);
EngineTileCursorSet& openTernaryPassWithMode(boost::optional<EngineTileCursorSet>& set, const EngineTilePassDesc& pass,
    uint8_t mode, EngineTileReadCursor& destination, EngineTileReadCursor& source, EngineTileReadCursor& mask);

// One three-input pass, members in the order they are built: the read cursors (options 0, 0 and 2, then the
// fourth input's, which joins the set as source 3 only when it has a reader), the set, the renderer's program
// bound. A fold may read the fourth input's block content from `fourth` (it is seeked before the fold).
struct EngineTernaryPass
{
    EngineTernaryPass(const EngineTernaryReaders& readers)
        : destination(readers.destination, 0)
        , source(readers.source, 0)
        , mask(readers.mask, EngineTileReadCursor::MissingIsOne)
        , fourth(readers.fourth, 0)
    {
    }
    EngineTileReadCursor destination;
    EngineTileReadCursor source;
    EngineTileReadCursor mask;
    EngineTileReadCursor fourth;
    boost::optional<EngineTileCursorSet> set;
    boost::optional<OglUtils::OglProgram::Binder> binder;
};

void beginTernaryPass(EngineTernaryPass& pass, const EngineTilePassDesc& desc, const OglUtils::OglProgram& program,
    const EngineTernaryFold& fold);
void beginTernaryPass(
    EngineTernaryPass& pass, const EngineTilePassDesc& desc, const OglUtils::OglProgram& program, uint8_t mode);

} // namespace Qvx::PaintEngine
