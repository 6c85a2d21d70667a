#pragma once

// The "Texture Set List" dock: every texture set of the open project, one row each, with its visibility
// toggle. A click on a row's stack makes it the edited stack, the selection follows the application state's
// selected texture sets both ways, and the visibility menu shows, hides, inverts and isolates ("solo") texture
// sets through the paint viewer core's materials mask, which is no document data: no undo, not saved. Edits
// made inside the rows leave through the view's request signals, for a TextureSetsController connected by slot
// names.
//
// GUI thread only.
#include "dataviews/src/AbstractDataView.h"
#include "utils/src/ValueTypes.h"

#include <QMap>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace Qvx {

class IRayService_;
class PaintViewerCore;
class ResourceScene;
class ViewerSettings;

class TextureSetsView : public AbstractDataView
{
    Q_OBJECT

public:
    // A row widget for one texture set (its data is set afterwards). It may declare the signal
    // materialStackSelected(Qvx::Object, const QMouseEvent*) and the slots setVisibilityMode(int) and
    // handleClick(const QMouseEvent*); every signal it shares with the view is forwarded by the view.
    using RowFactory = std::function<AbstractDataView*(
        QWidget* parent, PaintViewerCore* core, const QMap<uint64_t, QString>& sceneMaterialNames)>;
    // The factory of the rows; an empty one restores the texture-set row (TextureSetView) on the display
    // settings dock, whose names can be reset to the scene's material names.
    static void setRowFactory(RowFactory factory);

    // Docks itself at the left of the main window (both UI modes) when there is one.
    explicit TextureSetsView(PaintViewerCore* core, QWidget* parent = nullptr);
    ~TextureSetsView() override;

    // The scene reassignment dialog, given the mesh scene, every texture set of the document, the viewer core
    // and the main window; without one, reassignment only checks the scene.
    using ReassignDialog = std::function<void(
        ResourceScene* scene, const QList<Object>& materials, PaintViewerCore* core, QWidget* parent)>;
    static void setReassignDialog(ReassignDialog dialog);

    // Only the edited texture set is isolated in the viewport.
    bool isSoloActive() const;

    class Impl_;

signals:
    // A new shader instance from a definition map ("shader" names the shader resource), for a row that offers
    // one; the controller connected by slot names creates it.
    void create_shader_requested(
        Qvx::ViewerSettings* viewerSettings, Qvx::IRayService_* irayService, QVariantMap shaderDefinition);
    void copy_shader_requested(Qvx::ViewerSettings* viewerSettings, Qvx::IRayService_* irayService, QVXUInt64 shaderId);
    void remove_shader_requested(
        Qvx::ViewerSettings* viewerSettings, Qvx::IRayService_* irayService, QVXUInt64 shaderId);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void enterEvent(QEvent* event) override;

private:
    std::unique_ptr<Impl_> impl_;
};

// The dock the paint editor makes at start-up with its viewer core; it connects the dock to its texture-set
// controller by slot names and hands it the document on project open.
TextureSetsView* createTextureSetsView(PaintViewerCore* core);
// Installs that dock and its TextureSetsController (on the application state's undo stack) as the paint
// editor's texture-set list; start-up calls it before it makes the paint editor.
void installTextureSetListPanel();

} // namespace Qvx
