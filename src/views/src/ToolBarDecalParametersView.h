#pragma once

#include "views/src/DecalViewBase.h"

#include <memory>

namespace Qvx {

// The paint editor tool bar's strip for the geometry fill tool: the same mode buttons and colour as the geometry
// mask panel, on the tool's first hit. GUI thread only.
class ToolBarDecalParametersView : public DecalViewBase
{
    Q_OBJECT

public:
    explicit ToolBarDecalParametersView(QWidget* parent = nullptr);
    ~ToolBarDecalParametersView() override;
};

} // namespace Qvx
