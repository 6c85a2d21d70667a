#pragma once

#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"

#include <QString>
#include <QVariant>
#include <memory>

class QUndoStack;

namespace Qvx {

class DataContext;

// The single edit front end of the document model: every add, remove and set becomes an undo command that is
// pushed on the undo stack, collected into the open macro, or, without a stack, applied at once and dropped.
//
// Macros group edits into one undo entry and one change batch, and nest without limit:
// - a collected macro (startMacro) applies nothing until the outermost one ends; then all its edits are applied
//   in order, in one batch, as one undo entry. abortMacro on the outermost one discards them all.
// - an immediate macro (startImmediateMacro) opens a macro of the undo stack itself: each edit is applied at
//   once, between the batch begin sent at its start and the batch end sent when it closes.
// Every start is matched by one endMacro or abortMacro on the same modifier. The batch notifications of a macro
// go to the context of the last object edited while it was open.
//
// Edits report nothing: a failing edit is logged by its command on "Data command". With a macro open, a null
// owner raises DataException ("Null object access") to the caller before any command is made.
//
// GUI thread only, like the documents and the undo stack it edits; no lock.
class DataModifier
{
public:
    explicit DataModifier(QUndoStack* undoStack = nullptr);
    // Closes macros still open as abortMacro does, after one warning.
    virtual ~DataModifier();
    DataModifier(const DataModifier&) = delete;
    DataModifier& operator=(const DataModifier&) = delete;

    // Open macros are left as they are.
    void setUndoStack(QUndoStack* undoStack);
    QUndoStack* undoStack() const;

    // An empty text gives the defaults "Add to %1" / "Remove from %1" (the member name), the member name for the
    // setters, the key for setAdditionalData. Index -1 is the end of the array.
    void addObject(const Object& owner, const QString& memberName, int index, const Object& value,
        const QString& text = QString());
    void addStruct(const Object& owner, const QString& memberName, int index, const Struct& value,
        const QString& text = QString());
    void removeObject(const Object& owner, const QString& memberName, int index, const QString& text = QString());
    void removeStruct(const Object& owner, const QString& memberName, int index, const QString& text = QString());
    void setObject(
        const Object& target, const QString& memberName, const Object& value, const QString& text = QString());
    void setPrimitive(
        const Object& target, const QString& memberName, const Primitive& value, const QString& text = QString());
    void setStructPrimitive(
        const Struct& target, const QString& memberName, const Primitive& value, const QString& text = QString());
    void setAdditionalData(
        const Object& target, const QString& key, const QVariant& value, const QString& text = QString());

    void startMacro(const QString& text);
    // Behaves as startMacro without an undo stack or while a collected macro is current.
    void startImmediateMacro(const QString& text, DataContext* context);
    // Both close the innermost open macro; with none open they do nothing but warn.
    void endMacro();
    void abortMacro();

    // Number of open macros.
    int macroDepth() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
