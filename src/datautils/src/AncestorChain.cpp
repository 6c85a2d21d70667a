#include "datautils/src/AncestorChain.h"

#include "data/src/DataContext.h"
#include "data/src/Object.h"

#include <QMutex>
#include <iterator>
#include <map>

namespace Qvx {
namespace detail {

namespace {
QMutex g_chainsMutex;
std::map<DataContext*, std::weak_ptr<AncestorChain>> g_chains;
} // namespace

std::shared_ptr<AncestorChain> AncestorChain::forContext(DataContext* context)
{
    QMutexLocker locker(&g_chainsMutex);
    std::weak_ptr<AncestorChain>& slot = g_chains[context];
    std::shared_ptr<AncestorChain> chain = slot.lock();
    // A chain whose context died (and whose address a new context took) is not reused.
    if (!chain || chain->context() != context) {
        chain = std::make_shared<AncestorChain>(context);
        slot = chain;
    }
    return chain;
}

AncestorChain::AncestorChain(DataContext* context)
    : BaseListener(context, 0)
{
}

AncestorChain::~AncestorChain()
{
    QMutexLocker locker(&g_chainsMutex);
    // Its own entry has expired by now (and so has any left by a context that died).
    for (auto it = g_chains.begin(); it != g_chains.end();)
        it = it->second.expired() ? g_chains.erase(it) : std::next(it);
}

void AncestorChain::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    storage_ = object.storage().get();
    flags_ = flags;
    member_ = member;
    links_.clear();
    valid_ = (flags & DataChange_AfterChangeMask) && flags != DataChange_BatchBegin && flags != DataChange_BatchEnd;
    if (!valid_)
        return;
    for (Object x = object; x.isValid(); x = x.parent())
        links_.push_back({ x.uid(), x.memberName() });
}

const std::vector<AncestorChain::Link>* AncestorChain::linksFor(
    uint32_t flags, const Object& object, const DataMemberType* member) const
{
    if (!valid_ || flags != flags_ || member != member_ || object.storage().get() != storage_)
        return nullptr;
    return &links_;
}

} // namespace detail
} // namespace Qvx
