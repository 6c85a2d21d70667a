#pragma once

#include <QUndoCommand>

namespace Qvx {

class DataContext;

// A group of edits that undo and redo together. Only the outermost macro (one without a parent command) brackets
// its children with the data context's batch begin and batch end, so listeners see one batch however deep the
// nesting; without a context it sends nothing.
class MacroCommand : public QUndoCommand
{
public:
    MacroCommand(const QString& text, DataContext* context, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;

    void setContext(DataContext* context) { context_ = context; }
    DataContext* context() const { return context_; }
    // QUndoCommand does not give its parent back; a macro with one never notifies.
    QUndoCommand* parentCommand() const { return parent_; }

private:
    QUndoCommand* parent_;
    DataContext* context_;
};

} // namespace Qvx
