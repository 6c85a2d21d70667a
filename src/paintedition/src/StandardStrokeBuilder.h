#pragma once

#include "paintedition/src/IStrokeBuilder.h"

#include <QElapsedTimer>
#include <memory>

class QUndoCommand;
class QUndoStack;

namespace Qvx {

// The builder of ordinary strokes: the command runs at construction (pushed on the undo stack, or applied at
// once and kept out of the history without one, as under a selection node) and every point is stamped with
// the seconds since the press. A monotonic clock: a stroke painted across midnight keeps growing times.
class StandardStrokeBuilder : public IStrokeBuilder
{
public:
    StandardStrokeBuilder(Object stroke, std::unique_ptr<QUndoCommand> command, QUndoStack* undoStack);

    void addPoint(const Struct& key, const Struct& pressureKey) override;
    void end() override;

private:
    Object stroke_;
    QElapsedTimer clock_;
};

} // namespace Qvx
