#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The properties of a fill (a fill layer's fill, or a fill effect of a content or mask stack): the projection
// and what goes with it (filtering, UV wrap, the shape crop of 3D projections, side hardness, depth and back-face
// culling, two UV transformations, the 3D placement) on the "fill" page, the fill's sources on the "material"
// page, titled "Grayscale" instead when the edited target lies in a mask. The rows shown follow the projection
// at every refresh.
//
// Like every data view it edits nothing itself: each change is a request of the view, one undo step per slider
// drag once the controller's modifier merges the sets. Data errors are logged on "Action Fill View".
// GUI thread only.
class ActionFillView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ActionFillView(QWidget* parent = nullptr);
    ~ActionFillView() override;

    class Impl_;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 0; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
