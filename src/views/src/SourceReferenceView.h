#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>
#include <vector>

namespace Qvx {

class LevelsView;

// Edits a source that takes its content from an anchor point (a DataSourceReference): which channel of the
// anchor's stack feeds each output channel its owner names, what becomes of the referenced alpha, and, for a
// single-channel source, the levels of the referenced values. Each edit is one named undo step through the view's
// requests; a mapping that maps a channel to itself is never stored. GUI thread only.
class SourceReferenceView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit SourceReferenceView(QWidget* parent = nullptr);
    ~SourceReferenceView() override;

    // The channel types that get a mapping row, in order; reloads.
    void setOutputChannels(const std::vector<int>& channels);
    LevelsView* levelsView() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private slots:
    void onOutputChannelChanged(int index);
    void onAlphaBehaviorChanged(int index);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
