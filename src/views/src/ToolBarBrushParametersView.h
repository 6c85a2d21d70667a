#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <QVariant>
#include <memory>

namespace Qvx {

class Slider;
class ToolButtonMenu;

// The paint editor tool bar's strip for a brush tool: size, flow, stroke opacity and spacing with the pressure
// buttons of size and flow. It edits the same members with the same ranges and scales as the Brush page's normal
// rows, so the two always show the same values; spacing and the pressure buttons are hidden for an emitter other
// than a stroke. GUI thread only.
class ToolBarBrushParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ToolBarBrushParametersView(QWidget* parent = nullptr);
    ~ToolBarBrushParametersView() override;

    Slider* slider(const QString& name) const;
    ToolButtonMenu* sizeBindingButton() const;
    ToolButtonMenu* flowBindingButton() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private slots:
    void on_size_valueChanged(double value);
    void on_flow_valueChanged(int value);
    void on_spacing_valueChanged(int value);
    void on_opacity_valueChanged(int value);
    void on_size_binding_button_triggered(QVariant variant);
    void on_flow_binding_button_triggered(QVariant variant);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
