#pragma once

#include "data/src/BaseListener.h"

#include <cstdint>

namespace Qvx {
namespace detail {

// The change batches a watcher has heard open. A batch end whose begin came before the watcher existed (it was
// made inside the batch) is not counted, so that the changes after that batch are still signalled at once.
class BatchDepth
{
public:
    // False when the flag is no batch flag. Otherwise it is taken in, and `closedOutermost` tells whether it
    // ended the outermost open batch.
    bool take(uint32_t flags, bool& closedOutermost)
    {
        closedOutermost = false;
        if (flags == DataChange_BatchBegin) {
            ++depth_;
            return true;
        }
        if (flags != DataChange_BatchEnd)
            return false;
        if (depth_ > 0)
            closedOutermost = --depth_ == 0;
        return true;
    }
    bool inBatch() const { return depth_ != 0; }

private:
    int32_t depth_ = 0;
};

} // namespace detail
} // namespace Qvx
