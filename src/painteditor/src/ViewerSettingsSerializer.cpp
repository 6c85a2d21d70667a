#include "painteditor/src/ViewerSettingsSerializer.h"

namespace Qvx {

namespace {
constexpr uint32_t ViewerSettingsVersion = 17;
} // namespace

ViewerSettingsSerializer& ViewerSettingsSerializer::instance()
{
    static ViewerSettingsSerializer serializer;
    return serializer;
}

uint32_t ViewerSettingsSerializer::version() const
{
    return ViewerSettingsVersion;
}

// Here, beside the serializer, so that the linker keeps them whenever the serializer is used.
#define QVX_REGISTER_VIEWER_SETTINGS_STEP_(N)                                                                          \
    static const DataUpdaterRegistration<_ViewerSettingsSerializer_##N> viewerSettingsStep##N(                         \
        ViewerSettingsSerializer::instance());
QVX_VIEWER_SETTINGS_STEPS_(QVX_REGISTER_VIEWER_SETTINGS_STEP_)
#undef QVX_REGISTER_VIEWER_SETTINGS_STEP_

} // namespace Qvx
