/*
 * Turns each edit call into an undo command and decides where it goes: into the innermost
 * collected macro, onto the undo stack, or, with neither, straight to redo and deletion. The
 * vector of open macros steers this: a non-null last entry becomes the parent of the new command,
 * while a null one lets commands through to the stack. Closing a collected macro pops its entry
 * first and then sends it down the same route, so a nested one stays with its parent and the
 * outermost one is executed.
 */
#include "datautils/src/DataModifier.h"

#include "data/src/DataContext.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/UndoCommands.h"

#include <QUndoStack>
#include <vector>

namespace Qvx {

struct DataModifier::Impl_
{
    // Not owned: nothing here deletes it, and null means that edits run without undo.
    QUndoStack* undoStack = nullptr;
    // One entry per open macro, innermost last: a collected macro, or null for an immediate one (a macro of the
    // undo stack itself). A collected macro without parent is owned here until it is closed.
    std::vector<QUndoCommand*> macros;
    // Where the batch notifications of the macro being built go.
    DataContext* recorded = nullptr;

    // Null both with no macro open and inside an immediate one, so callers treat the two alike.
    // The downcast holds because startMacro is the only place that stores a non-null entry.
    MacroCommand* currentMacro() const { return macros.empty() ? nullptr : static_cast<MacroCommand*>(macros.back()); }

    void recordContext(DataContext* context)
    {
        if (!macros.empty())
            recorded = context;
    }

    // Takes over the command. Inside a collected macro its parent must already be that macro,
    // since attaching happens in the command's constructor and not here.
    void push(QUndoCommand* command)
    {
        if (MacroCommand* macro = currentMacro()) {
            // Searched from the back because a command just built is the last child. A match means
            // the macro already owns it, and it runs with the macro's own redo.
            for (int i = macro->childCount() - 1; i >= 0; --i) {
                if (macro->child(i) == command)
                    return;
            }
            logDebugError(DataUtilsChannel::DataModifier) << "Pushed command has a wrong parent, aborted.";
            delete command;
            return;
        }
        if (undoStack) {
            // QUndoStack calls redo() itself while pushing and owns the command afterwards; a
            // redo() here as well would apply the edit twice.
            undoStack->push(command);
            return;
        }
        command->redo();
        delete command;
    }

    // The immediate macro's end: close the batch inside the stack's macro, then the stack's macro.
    void closeImmediateMacro()
    {
        if (!undoStack) {
            logDebugWarning(DataUtilsChannel::DataModifier) << "An immediate macro lost its undo stack";
            return;
        }
        // Pushed before endMacro() so that the closing notification lands in the same undo entry
        // as the edits.
        undoStack->push(new EndMacro(recorded));
        undoStack->endMacro();
    }

    // Success is returned apart from the entry because a popped null is valid: it marks an
    // immediate macro.
    bool popMacro(QUndoCommand*& entry, const char* operation)
    {
        if (macros.empty()) {
            logDebugWarning(DataUtilsChannel::DataModifier) << operation << "without an open macro, ignored";
            return false;
        }
        entry = macros.back();
        macros.pop_back();
        return true;
    }
};

namespace {
QString orDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}
} // namespace

DataModifier::DataModifier(QUndoStack* undoStack)
    : impl_(std::make_unique<Impl_>())
{
    impl_->undoStack = undoStack;
}

DataModifier::~DataModifier()
{
    if (!impl_->macros.empty()) {
        logDebugWarning(DataUtilsChannel::DataModifier) << "Destroying a controller with a nonempty macro stack";
        // Each abortMacro pops exactly one entry, innermost first, so a nested macro has left the
        // list before the parent that owns it is deleted.
        while (!impl_->macros.empty())
            abortMacro();
    }
}

void DataModifier::setUndoStack(QUndoStack* undoStack)
{
    impl_->undoStack = undoStack;
}

QUndoStack* DataModifier::undoStack() const
{
    return impl_->undoStack;
}

int DataModifier::macroDepth() const
{
    return static_cast<int>(impl_->macros.size());
}

void DataModifier::addObject(
    const Object& owner, const QString& memberName, int index, const Object& value, const QString& text)
{
    // The context is asked for only while a macro is open; a lone edit does not touch the owner at
    // this point.
    impl_->recordContext(impl_->macros.empty() ? nullptr : owner.context());
    impl_->push(new AddObject(owner, memberName, index, value,
        orDefault(text, QStringLiteral("Add to %1").arg(memberName)), impl_->currentMacro()));
}

void DataModifier::addStruct(
    const Object& owner, const QString& memberName, int index, const Struct& value, const QString& text)
{
    impl_->recordContext(impl_->macros.empty() ? nullptr : owner.context());
    impl_->push(new AddStruct(owner, memberName, index, value,
        orDefault(text, QStringLiteral("Add to %1").arg(memberName)), impl_->currentMacro()));
}

void DataModifier::removeObject(const Object& owner, const QString& memberName, int index, const QString& text)
{
    impl_->recordContext(impl_->macros.empty() ? nullptr : owner.context());
    impl_->push(new RemoveObject(owner, memberName, index,
        orDefault(text, QStringLiteral("Remove from %1").arg(memberName)), impl_->currentMacro()));
}

void DataModifier::removeStruct(const Object& owner, const QString& memberName, int index, const QString& text)
{
    impl_->recordContext(impl_->macros.empty() ? nullptr : owner.context());
    impl_->push(new RemoveStruct(owner, memberName, index,
        orDefault(text, QStringLiteral("Remove from %1").arg(memberName)), impl_->currentMacro()));
}

void DataModifier::setObject(const Object& target, const QString& memberName, const Object& value, const QString& text)
{
    impl_->recordContext(impl_->macros.empty() ? nullptr : target.context());
    impl_->push(new SetObject(target, memberName, value, orDefault(text, memberName), impl_->currentMacro()));
}

void DataModifier::setPrimitive(
    const Object& target, const QString& memberName, const Primitive& value, const QString& text)
{
    impl_->recordContext(impl_->macros.empty() ? nullptr : target.context());
    impl_->push(new ObjectSetPrimitive(target, memberName, value, orDefault(text, memberName), impl_->currentMacro()));
}

void DataModifier::setStructPrimitive(
    const Struct& target, const QString& memberName, const Primitive& value, const QString& text)
{
    impl_->recordContext(impl_->macros.empty() ? nullptr : target.context());
    impl_->push(new StructSetPrimitive(target, memberName, value, orDefault(text, memberName), impl_->currentMacro()));
}

void DataModifier::setAdditionalData(
    const Object& target, const QString& key, const QVariant& value, const QString& text)
{
    impl_->recordContext(impl_->macros.empty() ? nullptr : target.context());
    impl_->push(new AdditionalDataSetValue(target, key, value, orDefault(text, key), impl_->currentMacro()));
}

void DataModifier::startMacro(const QString& text)
{
    // Only the outermost start clears the context; a nested one keeps what earlier edits recorded.
    if (impl_->macros.empty())
        impl_->recorded = nullptr;
    // Opened inside a collected macro it becomes that macro's child.
    impl_->macros.push_back(new MacroCommand(text, impl_->recorded, impl_->currentMacro()));
}

void DataModifier::startImmediateMacro(const QString& text, DataContext* context)
{
    if (impl_->macros.empty())
        impl_->recorded = nullptr;
    // A collected macro holds its edits back until it ends, so an immediate one cannot run inside
    // it and becomes a nested collected macro.
    if (!impl_->undoStack || impl_->currentMacro()) {
        startMacro(text);
        return;
    }
    impl_->recorded = context;
    // The null entry makes currentMacro() return null, which sends the following edits straight to
    // the stack.
    impl_->macros.push_back(nullptr);
    impl_->undoStack->beginMacro(text);
    impl_->undoStack->push(new StartMacro(context));
}

void DataModifier::endMacro()
{
    QUndoCommand* entry = nullptr;
    if (!impl_->popMacro(entry, "endMacro"))
        return;
    if (!entry) {
        impl_->closeImmediateMacro();
        return;
    }
    auto* macro = static_cast<MacroCommand*>(entry);
    // The context given at construction may be outdated by now, as each edit made since then has
    // replaced the recorded one.
    macro->setContext(impl_->recorded);
    if (macro->childCount() > 0) {
        // With A open and B nested in it, ending B finds B among A's children and changes nothing;
        // ending A then pushes A, which applies both.
        impl_->push(macro);
    } else if (!macro->parentCommand()) {
        delete macro;
    }
    // An empty macro inside a collected one stays its (inert) child.
}

void DataModifier::abortMacro()
{
    QUndoCommand* entry = nullptr;
    if (!impl_->popMacro(entry, "abortMacro"))
        return;
    if (!entry) {
        // Its edits were applied as they came; they stay, as one undo entry.
        impl_->closeImmediateMacro();
        return;
    }
    auto* macro = static_cast<MacroCommand*>(entry);
    // Nested in a collected macro it stays that macro's child, applied or discarded with it.
    if (!macro->parentCommand())
        delete macro;
}

} // namespace Qvx
