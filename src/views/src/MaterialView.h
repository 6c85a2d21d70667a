#pragma once

#include "data/src/DataType.h"
#include "datautils/src/MeshMapUsage.h"
#include "dataviews/src/AbstractDataView.h"
#include "previews/src/PreviewsKey.h"

#include <memory>

class QAction;
class QComboBox;

namespace Qvx {

class AbstractResource;

// The panel of the texture-set settings dock. Its Object is the edited material stack; every texture-set edit
// targets the stack's parent, the DataMaterial: the resolution, the normal and ambient occlusion mesh-map mixing,
// the UV padding mode and the seven mesh-map slots. Under the size it lists one channel row per channel of the
// stack (the registry's view of DataChannel) and a menu that adds the channels the stack lacks; "Bake Mesh Maps"
// posts a BakeEvent for the texture set on the application state. Each user action is one named step, through
// the base's requests and set_mesh_map_url_requested, which the texture set's controller serves.
//
// The panel watches the texture set (but its stacks) and the stack (but its layers and selections) itself, so
// painting never refreshes it. Data errors are logged on "Material view". GUI thread only.
class MaterialView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit MaterialView(QWidget* parent = nullptr);
    ~MaterialView() override;

signals:
    // An empty `url` sets the usage back to its default map.
    void set_mesh_map_url_requested(Object material, MeshMapUsage usage, QString url);

public slots:
    void on_pow2SizeChanged(Qvx::PaintData::Int2 pow2Size);
    void on_add_channel_triggered(QAction* action);
    void on_normalMixing_activated(int index);
    void on_ambientOcclusionMixing_activated(int index);
    void on_uvPadding_activated(int index);
    void on_bake_released();
    void onResourceSelected(Qvx::AbstractResource* resource);
    void onClearRequested();
    void onPreviewGenerated(const Qvx::PreviewsKey& key, const Qvx::Previews& previews);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 2; }
    void watchData(const Object& object) override;

private:
    // The seven slots from the texture set's mesh maps.
    void refreshMeshMaps(const Object& material);
    void setModeFrom(const QComboBox* box, int index, const QString& macro, const char* member);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
