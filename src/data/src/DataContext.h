#pragma once

#include "data/src/BaseListener.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "data/src/UidIndex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Qvx {

// Owns one tree of reflected data (one document): the root object, the uid index, the records that tie handles
// to instances, and two groups of change listeners. Every change made through a handle is announced to the
// listeners through notify(). Destroying the context turns every outstanding handle into a null handle.
// A context and its handles are used by one thread at a time.
class DataContext
{
public:
    struct Private;

    explicit DataContext(void* userData = nullptr);
    ~DataContext();
    DataContext(const DataContext&) = delete;
    DataContext& operator=(const DataContext&) = delete;

    Object root() const;
    // Replaces the root handle without check or notification; the previous root goes with its last handle.
    void setRoot(const Object& root);

    // A new object of a registered object class with fresh uids, parentless and owned by its handles; null for
    // an unknown name or a struct class.
    Object createObject(const std::string& className);
    // The same without giving the object or anything below it a uid.
    // The typed form of createObject: an object of class T, by the name in T's descriptor.
    template <typename T> Object create() { return createObject(T::staticDescriptor()->name); }
    Object createObjectNoUid(const std::string& className);
    // A new standalone struct of a registered struct class; null for an unknown name or an object class.
    Struct createStruct(const std::string& className);

    // The object with that uid; null for 0 or an unknown uid.
    Object findObject(uint64_t uid) const;
    // The handle already registered for an instance or struct field block; never creates one.
    Object objectForInstance(const PaintData::DataContentBase* instance) const;
    Struct structForData(const void* fieldBlock) const;

    PaintData::UidIndex& uidIndex();
    const PaintData::UidIndex& uidIndex() const;

    void* userData() const;
    // Stored only when no user data is set yet.
    void setUserData(void* userData);

    // While not zero no notification is delivered. It stores the value, it does not count: a caller that nests
    // saves and restores the previous value.
    void setNotificationsBlocked(int32_t blocked);
    int32_t notificationsBlocked() const;

    void addListener(BaseListener* listener);
    void removeListener(BaseListener* listener);
    // Delivers one notification: group 0, then group 1, each from a snapshot of its set; a listener removed
    // during the pass is skipped, one added during it is not called. A listener's exception propagates.
    void notify(uint32_t flags, const Object& object, const DataMemberType* member);
    // Resolves the member by name (none for a null object, an empty name or an unknown member) and notifies.
    void notifyMemberByName(uint32_t flags, const Object& object, const std::string& memberName);
    // The same on a given context; nothing for a null context.
    static void notifyMemberByName(
        DataContext* context, uint32_t flags, const Object& object, const std::string& memberName)
    {
        if (context)
            context->notifyMemberByName(flags, object, memberName);
    }

    enum UidMode
    {
        KeepUids,
        RenewUids,
    };
    // Registers `root` and every object below it in the uid index, giving fresh uids in RenewUids mode; fills
    // `remap` with old uid -> uid for every object whose old uid was not 0.
    void registerUids(std::map<uint64_t, uint64_t>& remap, PaintData::DataObjectBase* root, UidMode mode);
    // Moves one object in the uid index to a new uid.
    void changeUid(PaintData::DataObjectBase* instance, uint64_t uid);

    // Storage bookkeeping for code that builds or edits instances directly (decoders, typed copies).
    // The handle of the struct at `fieldBlock`, held by `parent`'s member; made when it has none.
    Struct structForField(PaintData::DataContentBase* fieldBlock, const Object& parent, const std::string& memberName);
    // Cuts the object at `instance` loose from its parent; it goes at once when no handle holds it.
    void detachObject(const PaintData::DataObjectBase* instance);
    // Gives the struct handle at `fieldBlock` (if any) a private copy of its value and cuts it loose.
    void detachStruct(const void* fieldBlock);
    // Struct handles follow their elements after the elements moved in memory.
    void relocateStructs(const std::vector<std::pair<const void*, void*>>& moves);
    void relocateStruct(const void* from, void* to);

    Private& privatePart() const { return *d_; }

private:
    std::unique_ptr<Private> d_;
};

} // namespace Qvx
