/*
 * Builds the stroke and material preview widgets and hands them out in two ways: placed directly
 * into an action editor, or as factory functions registered for later use.
 */
#include "painteditor/src/EditorPreviews.h"

#include "painteditor/src/ActionEditor.h"
#include "painteditor/src/EditorPreviewRenderers.h"
#include "painteditor/src/MaterialPreview.h"
#include "painteditor/src/StrokePreview.h"
#include "painteditor/src/ToolPropertiesPopup.h"
#include "painteditor/src/ViewerSettings.h"

namespace Qvx {

QWidget* createMaterialPreview(QObject* viewerSettings)
{
    // qobject_cast yields null for null and for an object of another type, so MaterialPreview gets
    // null in both cases.
    return new MaterialPreview(qobject_cast<ViewerSettings*>(viewerSettings));
}

QWidget* createStrokePreview(QObject*)
{
    return new StrokePreview;
}

void addEditorPreviews(ActionEditor* editor, QObject* viewerSettings)
{
    ActionEditor::addPreview(editor, createStrokePreview(viewerSettings));
    ActionEditor::addPreview(editor, createMaterialPreview(viewerSettings));
}

void installEditorPreviewFactories()
{
    setStrokePreviewFactory(&createStrokePreview);
    setMaterialPreviewFactory(&createMaterialPreview);
    setPreviewRendererFactory(&createEditorPreviewRenderer);
}

} // namespace Qvx
