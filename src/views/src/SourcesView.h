#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The sources of a paint tool or of a fill (what each channel receives), shown through one of two ready-made
// source panels: the grey-level panel when the edition target lies in a mask, else the material panel with a
// source per channel. The choice is made again at each reload. The hidden panel holds a null Object, so only the
// shown one watches the document; the requests of both leave through this view. The panels come from
// PanelFactories; a missing one leaves its place empty. GUI thread only.
class SourcesView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit SourcesView(QWidget* parent = nullptr);
    ~SourcesView() override;

    // Null until their panels are installed.
    AbstractDataView* materialView() const;
    AbstractDataView* grayscaleView() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
