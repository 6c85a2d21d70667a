#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <QString>
#include <memory>

namespace Qvx {

class ProceduralView;

// The panel of a tool in material mode, whose only source is one procedural material: the procedural's
// parameters, and in a collapsed "Channels mapping" group after its header one row per channel of the edited
// stack choosing the output that feeds it, then a "Mask" row choosing the alpha output. The mapping lives in
// the procedural (an output feeds the channels of its "channelTypes"; "outputIdentifierAlpha" names the alpha
// one); each choice is one "Change output" step. Rows are hidden, never deleted. GUI thread only.
class MaterialModeParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit MaterialModeParametersView(QWidget* parent = nullptr);
    ~MaterialModeParametersView() override;

    ProceduralView* proceduralView() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private slots:
    void onOutputSelectionChanged(const QString& text);
    void onMaterialChannelsListChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
