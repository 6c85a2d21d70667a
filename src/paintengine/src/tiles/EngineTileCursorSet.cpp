/*
 * Drives one tile pass in a fixed order: cursors are appended, sought to the output's tile, and
 * made resident once the output storage is open, then uniforms are bound and the triangle or
 * blocks drawn. The list constructor runs everything up to the draw; after the other constructor,
 * the caller makes those calls.
 */
#include "paintengine/src/tiles/EngineTileCursorSet.h"

#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

namespace Qvx::PaintEngine {

EngineTileCursorSet::EngineTileCursorSet(const EngineTilePassDesc& desc)
    : output_(desc)
{
}

EngineTileCursorSet::EngineTileCursorSet(
    const EngineTilePassDesc& desc, std::initializer_list<EngineTileReadCursor*> cursors)
    : output_(desc)
{
    for (EngineTileReadCursor* c : cursors)
        append(c);
    seekAll();
    // Cleared before the storage opens, so that it opens unpacked.
    output_.setFlag(EngineTileWriteCursor::PackedOutput, false);
    output_.openStorage();
    // Without an output tile the inputs are not made resident here, and bindAndDraw draws nothing.
    if (output_.tile())
        finish();
}

void EngineTileCursorSet::append(EngineTileReadCursor* cursor)
{
    // Throws before the count grows, so a failed append leaves the set unchanged.
    cursors_.at(count_) = cursor; // boost::array::at reports the fifth
    ++count_;
}

void EngineTileCursorSet::seekAll()
{
    for (std::size_t i = 0; i < count_; ++i)
        cursors_[i]->seek(output_.tileRect());
}

void EngineTileCursorSet::finish()
{
    for (std::size_t i = 0; i < count_; ++i) {
        EngineTileReadCursor& c = *cursors_[i];
        c.makeResident();
        // With several such inputs, the last one's shift stays.
        if (c.readsPacked() && !c.isCallerBound())
            output_.blockShift = int32_t(c.packedLayout()->shift());
    }
}

void EngineTileCursorSet::bindUniforms(const OglUtils::OglProgram::Binder& binder)
{
    bindDestinationUniforms(binder, output_);
    bindSourceUniforms(binder, *this);
}

void EngineTileCursorSet::bindAndDraw(const OglUtils::OglProgram::Binder& binder, OglUtils::OglStates& states)
{
    if (!output_.tile())
        return;
    bindUniforms(binder);
    output_.drawToTarget(states);
}

} // namespace Qvx::PaintEngine
