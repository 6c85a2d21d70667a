/*
 * Reads and writes a plug-in's settings inside the open project. Each method asks store() for the
 * settings object and works on what comes back, so no pointer is kept between calls and a change
 * of project takes effect at the next call. Defaults follow the rules shared with
 * JsSettingsWrapper, so both settings objects answer alike.
 */
#include "k7script/src/JsProjectSettings.h"

#include "k7script/src/JsSettingsWrapper.h"
#include "k7script/src/ProjectService.h"
#include "k7script/src/ScriptServices.h"
#include "utils/src/MemorySettings.h"

namespace Qvx {

JsProjectSettings::JsProjectSettings(const QString& pluginName, NameChooser chooser, QObject* parent)
    : QObject(parent)
    , pluginName_(pluginName)
    , chooser_(std::move(chooser))
{
}

JsProjectSettings::~JsProjectSettings() = default;

// Null when no project service is registered or when the service has no settings to give, so a
// caller has to test the pointer.
MemorySettings* JsProjectSettings::store() const
{
    ProjectService* service = ScriptServices::service<ProjectService>();
    return service ? service->pluginSettings(pluginName_, chooser_) : nullptr;
}

void JsProjectSettings::setValue(const QString& key, const QJSValue& value)
{
    if (MemorySettings* settings = store())
        settings->setValue(key, value.toVariant());
}

QVariant JsProjectSettings::value(const QString& key, const QJSValue& defaultValue)
{
    const QVariant fallback = defaultVariant(defaultValue);
    MemorySettings* settings = store();
    // Without a store the fallback stands in for the stored value and comes back as it is.
    return valueOfDefaultType(settings ? settings->value(key, fallback) : fallback, fallback);
}

QVariant JsProjectSettings::value(const QString& key)
{
    MemorySettings* settings = store();
    return settings ? settings->value(key) : QVariant();
}

QVariantList JsProjectSettings::keys() const
{
    QVariantList out;
    if (MemorySettings* settings = store())
        for (const QString& key : settings->allKeys())
            out << key;
    return out;
}

void JsProjectSettings::clear()
{
    if (MemorySettings* settings = store())
        settings->clear();
}

void JsProjectSettings::remove(const QString& key)
{
    if (MemorySettings* settings = store())
        settings->remove(key);
}

bool JsProjectSettings::contains(const QString& key) const
{
    MemorySettings* settings = store();
    return settings && settings->contains(key);
}

} // namespace Qvx
