#pragma once

#include "views/src/DecalViewBase.h"

#include <memory>

namespace Qvx {

// The property panel of a geometry fill action of the layer stack: the fill mode (which part of the mesh a pick
// selects) and the fill colour of the action's first hit, edited as a grey level when the action lies in a mask.
// One click on a mode sends one "granularity" request; the colour edits leave as the panel's own requests.
// GUI thread only.
class GeometryDecalView : public DecalViewBase
{
    Q_OBJECT

public:
    explicit GeometryDecalView(QWidget* parent = nullptr);
    ~GeometryDecalView() override;
};

} // namespace Qvx
