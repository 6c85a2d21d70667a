#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class SourceParametersView;

// The source panel of a tool that paints one grey-level channel: a frame around one source panel bound to the
// tool's single source, whose requests leave as this panel's. Given a tool; an object that is no tool leaves the
// inner panel as it was. GUI thread only.
class MonoChannelParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit MonoChannelParametersView(QWidget* parent = nullptr);
    ~MonoChannelParametersView() override;

    SourceParametersView* sourceView() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
