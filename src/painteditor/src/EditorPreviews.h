#pragma once

// Where the editor's material and stroke previews are made: the edited-action headers (the Properties dock's and
// the viewport tool pop-up's) put one of each into their tool view's preview zone. GUI thread only.
class QObject;
class QWidget;

namespace Qvx {

class ActionEditor;

// A material preview over the display settings (a ViewerSettings, or null), and a stroke preview; parentless.
QWidget* createMaterialPreview(QObject* viewerSettings);
QWidget* createStrokePreview(QObject* viewerSettings);

// Puts both previews into the editor's preview zone, the stroke one first.
void addEditorPreviews(ActionEditor* editor, QObject* viewerSettings);

// Makes the tool pop-up build both previews, drawn by the preview module's sphere and plane; called once at
// start-up.
void installEditorPreviewFactories();

} // namespace Qvx
