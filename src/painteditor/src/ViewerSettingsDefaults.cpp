/*
 * Registers the display-settings records, builds the settings tree of a project that has none
 * stored, and gives a solo-channel value its label. Records are created by class name, so
 * createDefaultViewerSettings registers the classes itself before it creates the first one.
 */
#include "painteditor/src/ViewerSettingsDefaults.h"

#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "datautils/src/ChannelPresenter.h"
#include "painteditor/src/ViewerSettingsData.h"

#include <QCoreApplication>
#include <memory>

namespace Qvx {

void registerViewerSettingsClasses()
{
#define QVX_VIEWER_SETTINGS_REGISTER_(Class, FIELDS) DataTypeRegistry::registerClass<Class>();
    // Expands to one registerClass call per entry of the shared class list, so a record added to
    // that list is registered without an edit here.
    QVX_VIEWER_SETTINGS_CLASSES_(QVX_VIEWER_SETTINGS_REGISTER_)
#undef QVX_VIEWER_SETTINGS_REGISTER_
}

DataContext* createDefaultViewerSettings()
{
    registerViewerSettingsClasses();
    // Held by the unique_ptr until the release at the end, so an exception while a record is
    // created or attached frees the partly built tree.
    auto context = std::make_unique<DataContext>(nullptr);
    Object root = context->createObject(ViewerSettingsData::staticDescriptor()->name);
    context->setRoot(root);
    root.setObject("toolPreview", context->createObject(SettingsToolPreview::staticDescriptor()->name));
    root.setObject("cameraFrameSettings", context->createObject(SettingsCameraFrame::staticDescriptor()->name));
    root.setObject("symmetrySettings", context->createObject(SettingsSymmetry::staticDescriptor()->name));
    root.setObject("samplingSettings", context->createObject(SettingsSampling::staticDescriptor()->name));
    // Element m is the record of ViewerMode m.
    root.appendObject("perModeData", context->createObject(SettingsSolo::staticDescriptor()->name));
    root.appendObject("perModeData", context->createObject(SettingsAdditionalMap::staticDescriptor()->name));
    root.appendObject("perModeData", context->createObject(SettingsMaterial::staticDescriptor()->name));
    return context.release();
}

QString soloChannelLabel(std::uint32_t channelType, const Object& channel)
{
    if (channelType == MaskChannel)
        return QCoreApplication::translate("ChannelType", "Mask");
    if (channelType == NormalHeightMeshChannel)
        return QCoreApplication::translate("ChannelType", "Normal+Height+Mesh");
    // Both viewer-only values have the top bit set and would turn negative as int, which is why
    // they are answered before this cast.
    const int type = static_cast<int>(channelType);
    if (channel.isValid()) {
        // The channel's own user name counts only when the object is the channel of that type.
        ChannelPresenter presenter = ChannelPresenter::create(channel);
        // With a channel of type 0x2 and a channelType of 0x400000 the test fails, and the label
        // comes from the type alone.
        if (presenter.type() == type)
            return presenter.label();
    }
    return ChannelPresenter::createForType(type).label();
}

} // namespace Qvx
