/*
 * Keeps one pair of engine pools for the process behind an atomic pointer. Creation claims the
 * pointer before either pool is built, and destruction gives it up only after both are gone, so
 * two sets never hold pools at once.
 */
#include "resources/src/TavrelPools_.h"

#include "resources/src/TavrelsPoolGL.h"

#include <QThread>
#include <atomic>

namespace Qvx::Tavrels {

namespace {
std::atomic<TavrelPools_*> holder { nullptr };
} // namespace

std::unique_ptr<TavrelPools_> TavrelPools_::create()
{
    if (holder.load())
        return nullptr;
    std::unique_ptr<TavrelPools_> pools(new TavrelPools_());
    TavrelPools_* expected = nullptr;
    if (!holder.compare_exchange_strong(expected, pools.get()))
        return nullptr;
    pools->pools_[0]
        = std::make_unique<TavrelsPool>(TavrelAir::RendererOptions { 268435456, 2 }, TavrelAir::FormatOptions { 1, 2 });
    auto gl = std::make_unique<TavrelsPoolGL>(
        TavrelAir::RendererOptions { 536870912, 32 }, TavrelAir::FormatOptions { 1935, 2 });
    if (gl->engineLibrary())
        pools->pools_[1] = std::move(gl);
    return pools;
}

TavrelPools_* TavrelPools_::instance()
{
    return holder.load();
}

TavrelPools_::~TavrelPools_()
{
    pools_[1].reset();
    pools_[0].reset();
    // The loser of a race in create is destroyed through here too; the pointer then names the
    // winner, so the exchange fails and leaves it alone.
    TavrelPools_* self = this;
    holder.compare_exchange_strong(self, nullptr);
}

TavrelsPool* TavrelPools_::pool(int index) const
{
    return index == 0 || index == 1 ? pools_[std::size_t(index)].get() : nullptr;
}

void TavrelPools_::moveGLPoolToThread(QThread* thread)
{
    if (pools_[1])
        pools_[1]->moveToThread(thread);
}

} // namespace Qvx::Tavrels
