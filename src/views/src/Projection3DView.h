#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class SliderFloat3;

// The placement of a fill action's 3-D projection: offset, rotation (shown in degrees, stored in radians) and
// scale. Unlike most views it writes each slider change at once through a modifier of its own, on the undo stack
// the application state gives the fill, so that a drag merges into one named step.
//
// GUI thread only.
class Projection3DView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit Projection3DView(QWidget* parent = nullptr);
    ~Projection3DView() override;

    SliderFloat3* translation() const;
    SliderFloat3* rotation() const;
    SliderFloat3* scaling() const;

public slots:
    void translationChanged();
    void rotationChanged();
    void scalingChanged();

protected:
    void updateFromData(const Object& object) override;
    // Drops the object: a fill removed from the document is no longer watched.
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
