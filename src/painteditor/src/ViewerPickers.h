#pragma once

// The viewport's two pickers behind the paint viewer core's picker interface: the material picker (with its
// preview sphere in the core's world) and the colour picker. The core's services make them from the start.
//
// Threads: the GUI thread only.
#include "painteditor/src/PaintViewerCoreServices.h"

#include <memory>

namespace Qvx {

class ColorPicker;
class MaterialPicker;

class ViewerPickers : public IViewerPickers
{
public:
    explicit ViewerPickers(ecs::World& world);
    ~ViewerPickers() override;

    bool isMaterialPickArmed() const override;
    void pickMaterial(PaintViewer* viewer, const QPoint& position, const Object& tool) override;
    bool isColorPickerActive() const override;
    void markColorPickPending() override;
    void colorPickerKey(const QKeyEvent* event) override;
    void onFrame(OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor, bool inside,
        GraphicsScene* scene) override;
    void setToolType(int toolType) override;
    void setDocumentAvailable(bool available) override;
    void setPickingChangedHandler(std::function<void()> handler) override;

    MaterialPicker& materialPicker() const;
    ColorPicker& colorPicker() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
