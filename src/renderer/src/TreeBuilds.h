#pragma once

#include <QRunnable>
#include <functional>
#include <memory>
#include <vector>

namespace Qvx {
namespace detail {

// Tree builds started on the global thread pool and waited for together. Waiting takes back every build the
// pool has not started and runs it on the waiting thread, so a wait from a pool thread of a saturated pool
// finishes instead of waiting for a thread that never comes. The builds must be waited for before the
// object dies; the destructor waits (and drops any exception).
class TreeBuilds
{
public:
    TreeBuilds();
    ~TreeBuilds();
    TreeBuilds(const TreeBuilds&) = delete;
    TreeBuilds& operator=(const TreeBuilds&) = delete;

    void start(std::function<void()> work);
    // Returns when every build started so far has finished, in the order they were started; then rethrows the
    // first exception a build threw, if any.
    void waitForAll();

private:
    class Task;
    std::vector<std::unique_ptr<Task>> tasks_;
};

} // namespace detail
} // namespace Qvx
