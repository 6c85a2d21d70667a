#pragma once

#include "data/src/Primitive.h"

#include <QUndoCommand>
#include <string>

namespace Qvx {

// Assigns one primitive member, by the swap rule: undo and redo both read the current value, write the stored
// one and keep the value read. Consecutive assignments of the same member of the same target merge into the
// first, so one undo restores the value from before the whole run. The subclasses say what a target is.
class SetPrimitive : public QUndoCommand
{
public:
    static constexpr int CommandId = 1;

    ~SetPrimitive() override;

    void undo() override { swap(); }
    void redo() override { swap(); }
    int id() const override { return CommandId; }
    bool mergeWith(const QUndoCommand* other) override;

    // Same concrete class and the same target storage (identity, not equal values).
    virtual bool sameTarget(const QUndoCommand* other) const = 0;
    virtual void setValue(const std::string& memberName, const Primitive& value) = 0;
    virtual Primitive getValue(const std::string& memberName) const = 0;

    const std::string& memberName() const { return memberName_; }
    const Primitive& storedValue() const { return stored_; }

protected:
    SetPrimitive(const QString& memberName, const Primitive& value, const QString& text, QUndoCommand* parent);

private:
    void swap();

    std::string memberName_;
    Primitive stored_;
};

} // namespace Qvx
