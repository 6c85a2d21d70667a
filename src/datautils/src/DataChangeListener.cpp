/*
 * Turns raw change notifications into a list of records and a signal that is held back while a
 * batch is open. Each notification first updates the batch depth and the attachment cache, then is
 * filtered by kind and by document, and only then recorded and signalled.
 */
#include "datautils/src/DataChangeListener.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"

namespace Qvx {

DataChangeListener::DataChangeListener(DataContext* context, QObject* parent)
    : QObject(parent)
    , BaseListener(context, 0)
{
}

DataChangeListener::~DataChangeListener() = default;

void DataChangeListener::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    if (flags == DataChange_BatchBegin) {
        ++depth_;
    } else if (flags == DataChange_BatchEnd) {
        // For begin, begin, change, end, end the depth runs 1, 2, 2, 1, 0 and the signal comes
        // once, at the last end.
        if (depth_ > 0)
            --depth_;
        if (depth_ == 0 && !changes_.empty())
            emit newChangesAvailable();
    }
    if (flags != DataChange_PrimitiveChanged && flags != DataChange_StructPrimitiveChanged
        && flags != DataChange_PropertyChanged)
        attachedInstance_ = nullptr;
    if (!(flags & DataChange_AfterChangeMask))
        return;
    // Batch flags and the context's end carry no object: nothing more to do for them.
    if (!isInDocument_(object))
        return;
    if (flags != DataChange_PropertyChanged) {
        changes_.push_back(
            { object.uid(), member ? member->declaringClass : nullptr, member ? uint32_t(member->localIndex) : 0u });
    }
    if (depth_ == 0)
        emit newChangesAvailable();
}

bool DataChangeListener::isInDocument_(const Object& object)
{
    DataContext* listened = context();
    if (!listened || object.isNull())
        return false;
    const Object root = listened->root();
    const void* instance = object.instance();
    const void* rootInstance = root.isNull() ? nullptr : root.instance();
    // The root is compared as well, because a replaced root makes the remembered answer void. A
    // hit saves the ancestor search.
    if (instance == attachedInstance_ && rootInstance == attachedRoot_)
        return true;
    if (!root.isAncestorOf(object))
        return false;
    attachedInstance_ = instance;
    attachedRoot_ = rootInstance;
    return true;
}

} // namespace Qvx
