#pragma once

#include "k7paint/src/StartupSequence.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace Qvx {

// The factories of the running application: each item of the start-up table made for real. A collaborator
// whose module does not exist yet answers an empty outcome. Made and run on the main thread, once per process.
class ApplicationStartup : public StartupFactories
{
public:
    ApplicationStartup(int& argc, char** argv, const QString& organizationDomain);
    ~ApplicationStartup() override;

    StartupOutcome make(StartupItem item, StartupOptions& options) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The budget of the resource loader's memory manager: one eighth of the machine's memory, at least 1 GiB (also
// when the memory size is unknown, 0).
uint64_t loadingMemoryBudget(uint64_t ramBytes);

// Whether the paging file is too small for high-resolution work: below 16 GiB taken unsigned, so that an
// unbounded one (-1) never warns and none (0) always does.
bool isPagingFileTooSmall(int64_t swapBytes);
// The warning logged on "Main" then.
QString pagingFileWarning(const QString& swapText);

// Runs the start-up table with the application's factories; the process's exit code.
int runApplication(int& argc, char** argv, const QString& organizationDomain);

} // namespace Qvx
