#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The properties of the current brush tool (paint, eraser, projection, smudge or clone): a strip the action
// editor fills with its previews ("previewZone") over one column of pages with bookmarks, "Brush", the tool's
// sources, titled "Material", or "Grayscale" while the edition target lies in a mask, then "Alpha", "Physics"
// (for a physics emitter), "Stencil" or "Projection" (by tool type). The bookmarks of the material, alpha and
// stencil pages show their source's preview, replaced when new previews of that source arrive. The pages make
// every edit; their requests are the view's own. Errors of the bookmarks are logged on "Tool view".
// GUI thread only.
class ToolView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ToolView(QWidget* parent = nullptr);
    ~ToolView() override;

    class Impl_;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 0; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
