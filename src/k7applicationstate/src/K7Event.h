#pragma once

namespace Qvx {

// An application event posted through K7AppState::postEvent. The poster owns it (usually on its own stack);
// listeners recognise their kind by its exact run-time type and never keep the pointer.
class K7Event
{
public:
    K7Event() = default;
    virtual ~K7Event();
    K7Event(const K7Event&) = delete;
    K7Event& operator=(const K7Event&) = delete;
};

} // namespace Qvx
