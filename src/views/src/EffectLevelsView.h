#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class LevelsView;

// The panel of a levels effect (DataActionFilterLevels): the channel it applies to, chosen among the edited
// stack's channels, and the levels editor over a histogram of that channel. Choosing another channel is one step
// "Change level channel" that also resets the levels; the histogram follows the choice at once. The panel reloads
// when the effect changes and when the edited stack's channel list does. Data errors are logged on
// "Effect Levels View". GUI thread only.
class EffectLevelsView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit EffectLevelsView(QWidget* parent = nullptr);
    ~EffectLevelsView() override;

    LevelsView* levelsView() const;

    class Impl_;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override { }
    int watchMode() const override { return 0; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
