#pragma once

#include "data/src/Object.h"

#include <QPoint>
#include <QWidget>

namespace Qvx {

class AbstractResource;

// Kinds of presets made from a tool: which part of the saved tool a preset restores when applied.
enum PresetKind : int
{
    MaterialPreset = 1,
    BrushPreset = 2,
    ToolPreset = 4,
};

// Where new presets go: the shelf stores the tool (a copy in a data context of its own) as a preset of the
// kind in the default shelf and gives back the new preset resource, or null when it could not be saved.
// Installed by the shelf agent at start-up; without one no preset can be made.
class IPresetShelf
{
public:
    virtual ~IPresetShelf() = default;
    virtual AbstractResource* createPreset(const Object& tool, int kind) = 0;
};
// Not owned; null uninstalls.
void setPresetShelf(IPresetShelf* shelf);
IPresetShelf* presetShelf();

// The panel of the edited action: shows the data view registered for the edited action's class (one view and
// controller per view class, made when first needed and reused), hosts the brush previews in the tool view's
// preview zone and keeps its window title equal to the tool's label. In mode 1 a right click on the view
// offers to save the edited tool, its brush or its material as a preset in the shelf.
//
// Edits go through the view's controller: on the project's undo stack when the edited action is itself the
// edition target (an action of a layer), without undo stack otherwise (the tool the user paints with).
// GUI thread only.
class ActionEditor : public QWidget
{
    Q_OBJECT

public:
    // `mode` 1 enables the preset menu.
    explicit ActionEditor(int mode);
    ~ActionEditor() override;

    // Puts a preview (an AbstractDataView) into the tool view's preview zone, fixed at 120 pixels high; the
    // previews follow the edited brush tool. Without a zone the preview is kept hidden under the tool view.
    static void addPreview(ActionEditor* editor, QWidget* preview);
    // The height of every preview of the header: low enough to leave the Properties dock its rows.
    static constexpr int kPreviewHeight = 96;

    // The view shown for the edited action; the view made for "DataActionPaint" at first.
    QWidget* currentView() const;
    int viewCount() const;

public slots:
    void saveMaterial();
    void saveBrush();
    void saveTool();
    void onCustomContextMenuRequested(QPoint position);
    void onEditedActionChanged(Qvx::Object action);
    void updateWidgetTitle(Qvx::Object action);

private:
    struct Impl_;
    Impl_* impl_;
};

// Copies the tool into a data context of its own, makes its references to the edited texture set's mesh maps
// generic and hands it to the preset shelf; posts a SelectResourcesEvent with the new preset. Null when no
// preset was made.
AbstractResource* createToolPreset(const Object& tool, int kind);

} // namespace Qvx
