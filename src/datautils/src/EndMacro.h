#pragma once

#include <QUndoCommand>

namespace Qvx {

class DataContext;

// The last child of a macro grouped by the undo stack itself: closes the change batch on redo and, being undone
// first, opens it on undo.
class EndMacro : public QUndoCommand
{
public:
    explicit EndMacro(DataContext* context);

    void redo() override;
    void undo() override;

private:
    DataContext* context_;
};

} // namespace Qvx
