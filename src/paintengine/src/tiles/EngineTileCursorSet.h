#pragma once

// One tile pass: the output's write cursor and up to four read cursors (not owned; the index in the list is
// the source index of the programs). Opening a pass seeks every cursor to the pass's tile, opens the output
// storage, makes the inputs resident and, at draw time, binds the block-grid uniforms. No allocation: the
// set and its cursors live on the renderer's stack; the read cursors are destroyed by their owner after the
// set, which is when their tiles are reported consumed.

#include "oglutils/src/OglProgram.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

#include <boost/array.hpp>
#include <cstddef>
#include <initializer_list>

namespace Qvx::PaintEngine {

class EngineTileReadCursor;

class EngineTileCursorSet
{
public:
    static constexpr std::size_t kCapacity = 4;

    // The write cursor only; no read cursors, storage not opened.
    explicit EngineTileCursorSet(const EngineTilePassDesc& desc);
    // A whole plain-output pass: appends, seeks, opens the storage unpacked, finishes when there is a tile.
    EngineTileCursorSet(const EngineTilePassDesc& desc, std::initializer_list<EngineTileReadCursor*> cursors);
    EngineTileCursorSet(const EngineTileCursorSet&) = delete;
    EngineTileCursorSet& operator=(const EngineTileCursorSet&) = delete;

    // Throws std::out_of_range past four cursors.
    void append(EngineTileReadCursor* cursor);
    void seekAll();
    // Makes every input resident; a packed, set-bound input gives the pass its block size.
    void finish();
    void bindUniforms(const OglUtils::OglProgram::Binder& binder);
    // When the output holds a tile: bindUniforms and draw.
    void bindAndDraw(const OglUtils::OglProgram::Binder& binder, OglUtils::OglStates& states);
    void bindAndDraw(const OglUtils::OglProgram::Binder& binder)
    {
        OglUtils::OglStates states;
        bindAndDraw(binder, states);
    }

    EngineTileWriteCursor& output() { return output_; }
    const EngineTileWriteCursor& output() const { return output_; }
    std::size_t size() const { return count_; }
    EngineTileReadCursor* cursor(std::size_t i) const { return cursors_[i]; }

private:
    EngineTileWriteCursor output_;
    boost::array<EngineTileReadCursor*, kCapacity> cursors_ {};
    std::size_t count_ = 0;
};

} // namespace Qvx::PaintEngine
