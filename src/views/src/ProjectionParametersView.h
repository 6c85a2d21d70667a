#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class TilingSelection;

// The "Projection" page of a projection tool: how the projected image repeats. The choice is written straight
// into the tool's `projSamplingWrap`, without a request and without an undo step: it is a setting of the tool
// the user paints with, whose modified state is a hash of its content. The page is disabled, still showing the
// mode, while the tool's stencil is switched off. GUI thread only.
class ProjectionParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ProjectionParametersView(QWidget* parent = nullptr);
    ~ProjectionParametersView() override;

    TilingSelection* tilingSelection() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    void onTilingChanged();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
