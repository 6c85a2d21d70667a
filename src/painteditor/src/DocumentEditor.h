#pragma once

// The two docks that edit the edited stack's texture set: "Texture Set Settings" (one texture set's view, or
// the multi-selection view when several are selected) and "Layers" (the layer stack). It follows the
// application state's edited stack, selection and edition target, makes the controllers that apply the docks'
// edits on the stack's undo stack, and keeps per stack, in the project's layers-stack state document, the
// layer panel's state and the last edition target, restored when the stack is edited again.
//
// The layer panel comes from the module that builds it, through setLayersStackPanelFactory; without one the
// "Layers" dock stays empty and only the edition target is kept. Made once by the paint editor; GUI thread
// only.
#include "data/src/Object.h"
#include "k7applicationstate/src/K7AppState.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>

class QStackedWidget;
class QWidget;

namespace Qvx {

class AbstractResource;
class LayersStackStateDocument;

// The layer-stack panel of the "Layers" dock.
class ILayersStackPanel
{
public:
    virtual ~ILayersStackPanel() = default;
    virtual QWidget* widget() = 0;
    // A DataStackLayers, or null.
    virtual void setLayers(const Object& layers) = 0;
    // Writes the collapsed and selected items into a DataStackState.
    virtual void saveState(const Object& stackState) = 0;
    // Clears the panel's state, then reads it from a DataStackState.
    virtual void restoreState(const Object& stackState) = 0;
    virtual void createNewLayer() = 0;
    virtual void createNewPaintEffect() = 0;
    // A shelf resource dropped on the mesh: its layer on top of the shown stack, as one named step; ...WithMask
    // restricts it to the part of that identifier colour. A panel without resource layers ignores both.
    virtual void dropResource(AbstractResource*) { }
    virtual void dropResourceWithMask(AbstractResource*, const std::array<float, 3>&) { }
    // True when the panel's edits reach the stack through a controller of its own: the editor then connects
    // none of its own to it.
    virtual bool hasOwnController() const { return false; }
};

using LayersStackPanelFactory = std::function<std::unique_ptr<ILayersStackPanel>()>;
// Installed at start-up; an empty factory (or one answering null) leaves the dock empty.
void setLayersStackPanelFactory(LayersStackPanelFactory factory);

class DocumentEditor : public QObject
{
    Q_OBJECT

public:
    DocumentEditor();
    ~DocumentEditor() override;

    // "Texture Set Settings", or "Texture Set Settings (%1)" from two selected texture sets on.
    static QString textureSetSettingsTitle(int selectedCount);

    QStackedWidget* textureSetSettings() const;
    QWidget* layersDockContent() const;
    // Null without a layer panel factory.
    ILayersStackPanel* layersPanel() const;

    // The project's state document (owned from now on; null deletes it).
    void setStateDocument(std::unique_ptr<LayersStackStateDocument> document);
    LayersStackStateDocument* stateDocument() const;
    bool isRestorePending() const;
    Object rememberedEditionTarget() const;

    // The panel state and the edition target of the stack, from the state document; without a stored target
    // (or one that is gone) the first action of the top-most paint or fill layer, looked for inside folders.
    void restoreState(const Object& stack);
    // The target restoreState falls back to.
    static Object defaultEditionTarget(const Object& stack);

public slots:
    void saveState();
    void onEditionTargetChanged(Qvx::Object editionTarget);
    void onSelectedMaterialsChanged(Qvx::K7AppState::MaterialHandles selectedMaterials);
    void onEditedStackChanged(Qvx::Object stack);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
