#pragma once

#include "views/src/IProceduralInputView.h"

#include <QList>
#include <memory>

namespace Qvx {

class SourceSelector;

// The panel of one image input of a procedural (a "DataProceduralInputsSource" element): a selector that puts a
// uniform colour, an image, a procedural material or an anchor reference into the input, then that source's own
// widgets (a colour editor, the reference mapping, or a nested procedural panel with the output feeding the
// input). The chosen output is routed to the diffuse channel, which the input reads. The panel hides itself
// when the input's visibility expression is false. Each gesture is one request step. GUI thread only.
class ProceduralInputView : public IProceduralInputView
{
    Q_OBJECT

public:
    explicit ProceduralInputView(QWidget* parent = nullptr);
    ~ProceduralInputView() override;

    void setTweaksDelegate(ITweaksDelegate* delegate) override;
    void setInput(const QString& label, bool colourImage, std::optional<PaintData::Float3> defaultColour) override;

    SourceSelector* selector() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private slots:
    void onOutputChanged(int index);
    void onSourcesSelected(QList<Qvx::Object> sources);

public:
    class Impl_;

private:
    Impl_* impl_;
};

} // namespace Qvx
