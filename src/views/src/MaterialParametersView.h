#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <QList>
#include <memory>

namespace Qvx {

// Where each material channel of a tool's content comes from. In material mode one procedural or anchor
// reference drives every channel (the selector shows it, with the material-mode or the reference panel); in
// separate channels mode each channel has its own source panel; a tool without sources only keeps a channel
// mask. A row of channel buttons toggles channels in the way of the mode (with Alt: one channel alone, or all),
// each click one step; choosing a material replaces every source ("New material"), clearing it gives one
// uniform source per channel ("Clear material"). Sources removed from a channel are stashed and come back when
// the channel is switched on again. GUI thread only.
class MaterialParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit MaterialParametersView(QWidget* parent = nullptr);
    ~MaterialParametersView() override;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private slots:
    void on_sourceSelector_clearRequested();
    void onSourcesSelected(QList<Qvx::Object> sources);
    void onChannelButtonClicked(bool checked);
    void onMaterialChannelsListChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
