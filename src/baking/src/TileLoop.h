#pragma once

// The loop of the tiled GPU bakes: UV rows bottom-up, columns left to right, progress before each tile inside
// one step, and a stop before the next tile once the context is cancelled. On the bake's thread.

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/ProgressStep.h"
#include "baking/src/TiledImage.h"

#include <QString>

namespace Qvx::Baking {

// Calls draw(row, column) for every tile of the grid.
template <class Draw>
void forEachTile(AbstractBakingContext& context, const QString& step, const TiledImage& tiles, Draw draw)
{
    int columns = 0, rows = 0;
    tiles.gridSize(&columns, &rows);
    ProgressStep progress(context, step);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            progress.setProgress(float(j + columns * i) / float(columns * rows));
            if (context.isCanceled())
                return;
            draw(i, j);
        }
    }
}

} // namespace Qvx::Baking
