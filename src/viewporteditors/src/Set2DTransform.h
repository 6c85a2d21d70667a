#pragma once

// Writes the UV projection of a fill (its `uvTransformation0`) in one undo step, from the 2D gizmo's form of
// it, whose scale is the reciprocal of the document's. Undo and redo are one exchange: the stored value is
// written and the one it replaced kept. The pushes of one drag share a merge key and fold into the first
// command. A structure that has gone or is of another class makes the exchange a logged no-op and the
// command obsolete. GUI thread only.

#include "data/src/Struct.h"
#include "gizmo/src/Transform2DParameters.h"

#include <QUndoCommand>
#include <cstdint>

namespace Qvx {

class Set2DTransform : public QUndoCommand
{
public:
    static constexpr int kId = 48;

    Set2DTransform(const QString& text, QUndoCommand* parent, const Struct& target, const Transform2DParameters& value,
        int64_t mergeKey);
    ~Set2DTransform() override;

    void undo() override;
    void redo() override;
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override;

    const Transform2DParameters& storedValue() const { return value_; }

    // The gizmo form of a Data2DTransformation; DataException on a null struct or one of another class.
    static Transform2DParameters readTransform(const Struct& transform);

private:
    void exchange();

    Struct target_;
    Transform2DParameters value_;
    int64_t mergeKey_;
};

} // namespace Qvx
