#pragma once

namespace Qvx {

class ToolPresenter;

// The usage statistics a stroke feeds: a new stroke action, and the saving of the counters after each press.
// The default does nothing, for documents edited without the statistics service.
class IStrokeStatistics
{
public:
    virtual ~IStrokeStatistics() = default;
    virtual void newStrokeAction(const ToolPresenter& action) { (void)action; }
    virtual void saveCounters() { }
};

// The statistics service in use; the null object until one is installed. Main thread only.
IStrokeStatistics& strokeStatistics();
// Null restores the null object. Not owned.
void setStrokeStatistics(IStrokeStatistics* statistics);

} // namespace Qvx
