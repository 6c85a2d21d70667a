#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The "Alpha" page of the tool panel: the source parameters of a tool's transparency source in a framed
// column; its requests are the view's own. GUI thread only.
class MaskParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit MaskParametersView(QWidget* parent = nullptr);
    ~MaskParametersView() override;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 0; }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
