#pragma once

#include "data/src/Object.h"
#include "resources/src/AbstractResource.h"

#include <QUndoCommand>
#include <memory>

namespace Qvx {

class DataContext;
class ResourcePreset;

// "preset <i>label</i> updated.": writes a content into a tool, brush or material preset through the shelf
// agent, keeping the content it replaced, so that undo and redo swap the two. Undo also has the shelf select
// the preset. The preset is held weakly: once it is gone (its shelf removed) the command does nothing.
class UpdatePresetCommand : public QUndoCommand
{
public:
    UpdatePresetCommand(ResourcePreset* preset, Object content);
    ~UpdatePresetCommand() override;

    void undo() override;
    void redo() override;

private:
    WeakResourcePtr preset_;
    Object content_;
    // The context of a content the command copied out of the preset.
    std::unique_ptr<DataContext> contentContext_;
};

} // namespace Qvx
