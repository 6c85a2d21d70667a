#include "ptsdk/IPlugin.h"
#include "ptsdk/InterfaceImpl.h"

namespace {

// The "iray" renderer. It registers itself only; the renderer's work is added behind this plug-in.
class IrayRendererPlugin : public ptsdk::InterfaceImpl<ptsdk::IPlugin>
{
public:
    const char* get_type() const override { return ptsdk::PLUGIN_TYPE_RENDERER; }
    const char* get_name() const override { return "iray"; }
    ptsdk::Uint32 get_plugin_system_version() const override { return ptsdk::PLUGIN_SYSTEM_VERSION; }
};

} // namespace

// The library's only export: the plug-in entry.
extern "C" __attribute__((visibility("default"))) ptsdk::IPlugin* ptsdk_plugin_factory(ptsdk::Uint32 index)
{
    return index == 0 ? new IrayRendererPlugin() : nullptr;
}
