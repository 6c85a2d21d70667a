#pragma once

namespace Qvx {

class Object;

// A companion of a data view that keeps something (typically one editor widget) in step with the view's
// Object. The view owns its listeners and refreshes them, in registration order and before its own widgets,
// on every reload with a valid Object.
class DataViewListener
{
public:
    virtual ~DataViewListener() = default;
    virtual void refresh(const Object& object) = 0;
};

} // namespace Qvx
