#include "datapreview/src/IDataPreview.h"

#include <atomic>

namespace Qvx {

namespace {
std::atomic<IDataPreview*> g_instance { nullptr };
}

IDataPreview::~IDataPreview()
{
    // A service that goes without uninstalling itself must not be reached afterwards.
    IDataPreview* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

IDataPreview* IDataPreview::instance()
{
    return g_instance.load();
}

void IDataPreview::setInstance(IDataPreview* preview)
{
    g_instance.store(preview);
}

} // namespace Qvx
