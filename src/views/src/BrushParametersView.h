#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <QVariant>
#include <memory>

namespace Qvx {

class AngleWidget;
class BoolWidget;
class ComboBox;
class Slider;
class ToolButtonMenu;

// The "Brush" page of the tool panel: the stamps a brush tool lays down. It shows the tool and edits members of
// three Objects: the tool (opacity), its brush (size, flow, jitters, alignment, culling, size space) and, for a
// stroke emitter, the brush's emitter (spacing, angle, follow path, pressure bindings); the stroke-only rows are
// hidden for another emitter. Sizes and fractions show as percentages, angles in degrees. Every edit leaves as
// set_object_primitive_requested; a refresh sends none. GUI thread only.
class BrushParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit BrushParametersView(QWidget* parent = nullptr);
    ~BrushParametersView() override;

    // The widgets, for the tool panel's layout and for tests; also found by object name.
    Slider* slider(const QString& name) const;
    ToolButtonMenu* sizeBindingButton() const;
    ToolButtonMenu* flowBindingButton() const;
    AngleWidget* angle() const;
    BoolWidget* followPath() const;
    ComboBox* alignment() const;
    ComboBox* sizeSpace() const;
    BoolWidget* cullingToggle() const;
    QWidget* cullingParams() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private slots:
    void on_position_jitter_valueChanged(int value);
    void on_size_valueChanged(double value);
    void on_size_jitter_valueChanged(int value);
    void on_flow_valueChanged(int value);
    void on_opacity_valueChanged(int value);
    void on_flow_jitter_valueChanged(int value);
    void on_angle_valueChanged(double value);
    void on_angle_jitter_valueChanged(int value);
    void on_follow_path_valueChanged();
    void on_size_space_activated(int index);
    void on_alignment_activated(int index);
    void on_culling_toggle_valueChanged();
    void on_culling_angle_valueChanged(double value);
    void on_spacing_valueChanged(int value);
    void on_size_binding_button_triggered(QVariant variant);
    void on_flow_binding_button_triggered(QVariant variant);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
