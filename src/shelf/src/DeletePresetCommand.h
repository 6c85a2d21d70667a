#pragma once

#include "resources/src/AbstractResource.h"

#include <QUndoCommand>

namespace Qvx {

class DataPreset;
class ResourcePreset;

// "preset <i>label</i> deleted.": moves a preset into the shelf trash through the shelf agent; undo brings
// it back and has the shelf select it. When the first deletion fails the command makes itself obsolete, so
// that no undo step claims a deletion that did not happen. The preset is held weakly: once it is gone the
// command does nothing. T is DataPreset (layer-stack presets, smart masks) or ResourcePreset.
template <typename T> class DeletePresetCommand : public QUndoCommand
{
public:
    explicit DeletePresetCommand(T* preset);
    ~DeletePresetCommand() override;

    void undo() override;
    void redo() override;

private:
    WeakResourcePtr preset_;
    bool done_ = false;
};

extern template class DeletePresetCommand<DataPreset>;
extern template class DeletePresetCommand<ResourcePreset>;

} // namespace Qvx
