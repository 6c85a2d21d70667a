#pragma once

#include "data/src/Object.h"
#include "datautils/src/ToolPresenter.h"

#include <QMetaType>
#include <QObject>
#include <QVariant>

class QAction;
class QActionGroup;

namespace Qvx {

// What a tool action selects: a ToolPresenter::ToolType, a ToolPresenter::EmitterType and a clone mode (0
// relative source, 1 absolute source, 2 not a clone tool). Rides in QAction::data() under the metatype
// "ToolDesc".
struct ToolDesc
{
    int toolType = ToolPresenter::InvalidTool;
    int emitterType = ToolPresenter::NoEmitter;
    int cloneMode = ToolPresenter::NoAlignment;

    // The descriptor of an action object; {14, 2, 2} for anything that is no tool.
    static ToolDesc of(const Object& action);
    // {14, 2, 2} when the variant neither holds nor converts to a descriptor.
    static ToolDesc fromVariant(const QVariant& value);

    friend bool operator==(const ToolDesc& a, const ToolDesc& b)
    {
        return a.toolType == b.toolType && a.emitterType == b.emitterType && a.cloneMode == b.cloneMode;
    }
    friend bool operator!=(const ToolDesc& a, const ToolDesc& b) { return !(a == b); }
};

// Registers ToolDesc under the name "ToolDesc"; idempotent.
void registerToolDescMetaType();

// The paint editor's tool selector: six tool buttons with ten checkable actions on the main window's "Tools"
// bar, each with a shortcut. Picking a tool makes a ready action object of its class the application state's
// edited action. For each edition mode (0 a mask, 1 a layer's content) it remembers a detached copy of the
// action last used with each tool type, and per tool type the last emitter of each kind, so that switching
// back gives the settings the user had. The memory is emptied when the document changes.
//
// A tool switch edits no document through the undo stack: only the emitter swap and the colour source added to
// a bare paint tool write into the action objects, directly. Created once when the application has started;
// GUI thread only.
class ToolEditor : public QObject
{
    Q_OBJECT

public:
    ToolEditor();
    ~ToolEditor() override;

    // The group of the ten actions, in tool-bar order.
    QActionGroup* actionGroup() const;

public slots:
    // Selects a new action of the type in the current edition mode, without emitter swap or clone mode.
    void selectTool(Qvx::ToolPresenter::ToolType type);

private slots:
    void onToolSelected(QAction* action);
    void onEditedActionChanged(Qvx::Object action);
    void onEditionTargetChanged(Qvx::Object target);
    void onDocumentChanged();

private:
    class Impl_;
    Impl_* impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ToolDesc)
