#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class SourceParametersView;
class TilingSelection;

// The stencil page of a brush tool: how the stencil image tiles, written straight into the tool (no undo step),
// and the source panel of the tool's stencil slot, whose requests leave as this page's. A tool whose stencil is
// switched off disables the page. GUI thread only.
class StencilParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit StencilParametersView(QWidget* parent = nullptr);
    ~StencilParametersView() override;

    TilingSelection* tiling() const;
    SourceParametersView* sourceView() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
