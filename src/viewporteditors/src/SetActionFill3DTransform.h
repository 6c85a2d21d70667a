#pragma once

// Writes the 3D projection of a fill action (position, orientation, size) in one undo step. Undo and redo are
// one exchange: the stored transform is written and the one it replaced is kept, so after a redo the command
// holds the state before the edit. The pushes of one drag share a merge key and fold into the first command,
// which keeps the state from before the drag. A fill action that has left the document makes the exchange a
// logged no-op and the command obsolete, so the stack drops it instead of raising through the event loop.
// GUI thread only.

#include "data/src/Object.h"
#include "gizmo/src/Transform3D.h"

#include <QUndoCommand>
#include <cstdint>

namespace Qvx {

class SetActionFill3DTransform : public QUndoCommand
{
public:
    static constexpr int kId = 42;

    SetActionFill3DTransform(const Object& target, const Transform3D& value, const QString& text, int64_t mergeKey,
        QUndoCommand* parent = nullptr);
    ~SetActionFill3DTransform() override;

    void undo() override;
    void redo() override;
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override;

    // The transform the next undo() or redo() writes.
    const Transform3D& storedValue() const { return value_; }

    // The transform the fill action holds now; DataException on a null handle or an object that is no fill.
    static Transform3D readTransform(const Object& fill);

private:
    void exchange();

    Object target_;
    Transform3D value_;
    int64_t mergeKey_;
};

} // namespace Qvx
