#pragma once

#include <cstdint>

namespace Qvx {

class DataContext;
class DataMemberType;
class Object;

// The change flags of a notification; exactly one per notification.
enum DataChangeFlag : uint32_t
{
    DataChange_MemberAboutToBeSet = 1,
    DataChange_MemberSet = 2,
    DataChange_ElementAboutToBeInserted = 4,
    DataChange_ElementInserted = 8,
    DataChange_ElementsAboutToBeRemoved = 16,
    DataChange_ElementsRemoved = 32,
    DataChange_ContextDestroyed = 64,
    DataChange_PrimitiveChanged = 128,
    DataChange_StructPrimitiveChanged = 256,
    DataChange_BatchBegin = 512,
    DataChange_BatchEnd = 1024,
    DataChange_PropertyChanged = 2048,
    // Every flag except the three before-change ones: what listeners of finished changes test against.
    DataChange_AfterChangeMask = 0xFEA,
};

// The base of every listener of a DataContext. Group 0 hears every change before group 1. A listener registers
// itself when constructed with a context and unregisters when destroyed; a context that dies first clears the
// listener's context, so the listener never touches it again.
class BaseListener
{
public:
    explicit BaseListener(DataContext* context = nullptr, int32_t group = 0);
    virtual ~BaseListener();
    BaseListener(const BaseListener&) = delete;
    BaseListener& operator=(const BaseListener&) = delete;

    // One notification: the flag, the object concerned (null for 64, 512 and 1024) and the member concerned
    // (null when no single member is).
    virtual void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) = 0;
    void notify(uint32_t flags, const Object& object, const DataMemberType* member)
    {
        onNotification(flags, object, member);
    }

    DataContext* context() const { return context_; }
    int32_t group() const { return group_; }
    int32_t tier() const { return group_; }

private:
    friend class DataContext;
    DataContext* context_ = nullptr;
    int32_t group_ = 0;
};

} // namespace Qvx
