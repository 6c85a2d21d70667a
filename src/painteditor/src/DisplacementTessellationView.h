#pragma once

// The panel of one DisplacementTessellationData record: the enable switch, the displacement's source channel
// and scale, the tessellation's method, subdivision count and maximum length, and "Restore defaults". Each
// emitted editor value is one named macro holding one set request; showing a record never edits it. Data
// errors are logged on "Displacement Tessellation View".
//
// GUI thread only.
#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class DisplacementTessellationView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit DisplacementTessellationView(QWidget* parent = nullptr);
    ~DisplacementTessellationView() override;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 1; }

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
