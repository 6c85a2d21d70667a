#pragma once

// The picture of what the edited paint tool lays down: its material filled over a small preview sphere, in a
// private document rendered by a private paint engine ("MaterialPreview", small budgets, the project's engine
// thread), so a change of the tool shows at once without touching the project. Only paint and projection-paint
// tools have a material; any other tool, or none, shows "No material". A horizontal drag turns the environment
// in the material display mode.
//
// It watches its data itself (mode 2). GUI thread only; the private engine runs on the engine thread and is
// reached through its integration only.
#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class DataContext;
class EngineIntegration;
class ViewerSettings;

class MaterialPreview : public AbstractDataView
{
    Q_OBJECT
public:
    // `viewerSettings` (the display settings dock, may be null) outlives the preview.
    explicit MaterialPreview(ViewerSettings* viewerSettings);
    ~MaterialPreview() override;

    // The private document and its preview action, and the private engine (null without an engine thread).
    DataContext* previewDocument() const;
    Object previewAction() const;
    EngineIntegration* engineIntegration() const;
    bool hasMaterial() const;
    // Frames that ran GL work; a repaint without a change runs none.
    int framesRendered() const;
    QWidget* glWidget() const;

    // The shader instance the edited texture set shades with: its "shaderId" into the material mode's "shaders".
    // DataException for an index beyond them.
    static Object shaderInstance(const Object& materialSettings, const Object& editedMaterial);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void watchData(const Object& object) override;

private:
    class Impl_;
    Impl_* impl_;
};

} // namespace Qvx
