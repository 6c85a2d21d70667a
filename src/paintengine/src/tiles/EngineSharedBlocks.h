#pragma once

// Blocks of one value that read the same texels of every input hold the same result when the pass's program
// depends on nothing but its inputs' values: they share one texel of the packed output, and only one block
// of each such group is drawn. Over a stack of uniform layers every block of a tile reads the same texels,
// so a pass draws a handful of blocks instead of the whole grid.

namespace Qvx::PaintEngine {

class EngineTileCursorSet;

// After the storage of a packed pass is open and its inputs are resident: points the output layout's
// repeated single-value blocks at the texel of the first block of their group, uploads the layout again
// and gives the write cursor the runs of blocks to draw. Does nothing for plain output, caller-bound or
// plain inputs, or layouts of another block size.
void shareSingleValueBlocks(EngineTileCursorSet& set);

} // namespace Qvx::PaintEngine
