#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

class QMouseEvent;

namespace Qvx {

// The row widget of the layer stack panel: one layer's label beside its content zone and, when the layer has
// a mask, its mask zone. The selected zone (0 content, 1 mask) says which part of the layer a selection of
// the row edits. Its requests are forwarded by the panel. GUI thread only.
class LayerView : public AbstractDataView
{
    Q_OBJECT

public:
    enum Zone
    {
        ContentZone = 0,
        MaskZone = 1,
    };

    explicit LayerView(QWidget* parent = nullptr);
    ~LayerView() override;

    int selectedZone() const;
    void setSelectedPart(int part);

public slots:
    // A click on the row: a click on the mask zone selects the mask, anywhere else the content.
    void onLayerClicked(const QMouseEvent* event);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
