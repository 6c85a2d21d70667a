#pragma once

// The texture sets the texture-set panel edits together, in the order it received them, with the two
// questions it asks of them and the one edit it makes: their shared resolution, whether any paints per UV
// tile, and setting every one's resolution in one undo step "Change texture sets resolution". The selection
// holds shared references to the objects; it does not own the document.
//
// Threads: the GUI thread only.
#include "paintdata/src/DataDocument.h"
#include "painteditor/src/DataHandle.h"

#include <QVector>
#include <optional>

class QUndoStack;

namespace Qvx {

class TextureSetSelection
{
public:
    using Handles = QVector<DataHandle<PaintData::DataMaterial>>;

    TextureSetSelection() = default;
    explicit TextureSetSelection(Handles textureSets);

    const Handles& textureSets() const { return textureSets_; }

    // Every texture set's "resolutionLog2" set to (log2 width, log2 height) through `undoStack`, as one step;
    // an empty selection leaves no step. Data failures (a detached or foreign object) reach the caller.
    void setResolution(const PaintData::Int2& resolutionLog2, QUndoStack* undoStack) const;
    // The "resolutionLog2" every texture set shares; none for an empty selection or when two differ.
    std::optional<PaintData::Int2> commonResolution() const;
    // True when at least one texture set has "useUVTiles" set.
    bool anyUsesUVTiles() const;

private:
    Handles textureSets_;
};

} // namespace Qvx
