#pragma once

#include "data/src/Object.h"

#include <QObject>
#include <memory>

namespace Qvx {

class DataContext;

// A new empty DataSelectionNode, free in `context`.
Object createSelectionNodeObject(DataContext& context);
// A new empty DataStackActions, free in `context`.
Object createStackActions(DataContext& context);
// Not null and of class DataSelectionNode.
bool isSelectionNode(const Object& object);

// The quick mask: while it is edited, strokes and hits go into the action group of a selection node of the
// edited material stack instead of the layer; once applied, the node is the application state's selection
// node, which every new action records. The editor creates the nodes (nested in the applied or inverted one),
// moves the edition target to the node's group and back, and follows the edition target: a target that cannot
// be painted suspends the quick mask, a paintable one resumes it. Nodes are written straight into the document:
// the quick mask never makes an undo step. Data errors are logged on "Selection editor". Main thread only.
class SelectionEditor : public QObject
{
    Q_OBJECT

public:
    enum State : int
    {
        Unavailable = 0,
        Idle = 1,
        Editing = 2,
        Applied = 3,
    };

    SelectionEditor();
    ~SelectionEditor() override;

    // In Idle or Applied: a new node (nested in the applied one) to paint into.
    void startSelection();
    // In Editing: the node becomes the application state's selection node.
    void applySelection();
    // In Editing or Applied: back to no quick mask; the node stays in the document.
    void disableSelection();
    // In Editing: inverts the node's mask and goes on painting in a new child of it; no signal.
    void invertSelection();

    int state() const;
    int resumeState() const;
    bool isEditing() const;
    // The node in Applied, else null.
    Object appliedSelectionNode() const;
    // The node edited or applied; null otherwise.
    Object node() const;

signals:
    void selectionStateChanged(int state);

public slots:
    void onEditionTargetChanged(Qvx::Object target);
    void onSelectionNodeChanged(Qvx::Object node);
    void onEditedStackAboutToChange();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
