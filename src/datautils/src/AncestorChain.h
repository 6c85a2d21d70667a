#pragma once

#include "data/src/BaseListener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qvx {

class DataContext;
class DataMemberType;
class Object;

namespace detail {

// The uids of the object of the current notification and of its ancestors, up to the root, with the member name
// that holds each in its parent. Shared by all the object watchers of one data context and computed once per
// notification in listener group 0, before the watchers (group 1) hear it, so that a thousand watchers do not
// walk the same parent chain a thousand times. It keeps no handle, so it keeps nothing alive.
//
// A watcher uses it only for the very notification it was computed for (same object storage, flag and member)
// and walks the handles itself otherwise. GUI thread only, like the watchers.
class AncestorChain : public BaseListener
{
public:
    struct Link
    {
        uint64_t uid;
        std::string memberName; // in the parent; empty for the last link
    };

    // The chain of `context`, made when none is alive.
    static std::shared_ptr<AncestorChain> forContext(DataContext* context);

    explicit AncestorChain(DataContext* context);
    ~AncestorChain() override;

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

    // The links for this notification, or null when they were computed for another one.
    const std::vector<Link>* linksFor(uint32_t flags, const Object& object, const DataMemberType* member) const;

private:
    const void* storage_ = nullptr;
    uint32_t flags_ = 0;
    const DataMemberType* member_ = nullptr;
    bool valid_ = false;
    std::vector<Link> links_;
};

} // namespace detail
} // namespace Qvx
