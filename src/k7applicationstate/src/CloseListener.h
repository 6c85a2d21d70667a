#pragma once

namespace Qvx {

// Asked before the main window closes; the project management answers by offering to save a modified
// project. GUI thread only.
class CloseListener
{
public:
    virtual ~CloseListener() = default;
    // True when the window may close.
    virtual bool canClose() = 0;
};

} // namespace Qvx
