#pragma once

#include <QUndoCommand>

namespace Qvx {

class DataContext;

// The first child of a macro grouped by the undo stack itself: opens the change batch on redo and, being undone
// last, closes it on undo.
class StartMacro : public QUndoCommand
{
public:
    explicit StartMacro(DataContext* context);

    void redo() override;
    void undo() override;

private:
    DataContext* context_;
};

} // namespace Qvx
