/*
 * Keeps a plug-in's settings in an INI file through QSettings and defines how a default shapes the
 * value returned. defaultVariant() turns the script's default into a variant, and
 * valueOfDefaultType() then brings the stored value to that variant's type.
 */
#include "k7script/src/JsSettingsWrapper.h"

namespace Qvx {

QVariant defaultVariant(const QJSValue& defaultValue)
{
    return defaultValue.isUndefined() ? QVariant() : defaultValue.toVariant();
}

QVariant valueOfDefaultType(const QVariant& stored, const QVariant& defaultValue)
{
    // An undefined default arrives here as an invalid variant, which gives no type to convert to.
    if (!defaultValue.isValid())
        return stored;
    QVariant converted = stored;
    // canConvert() compares types only, while convert() also fails on the content: with a default
    // of 5, the text "12" comes back as the number 12 and "abc" as 5.
    if (converted.canConvert(defaultValue.userType()) && converted.convert(defaultValue.userType()))
        return converted;
    return defaultValue;
}

JsSettingsWrapper::JsSettingsWrapper(const QString& iniPath, QObject* parent)
    : QObject(parent)
    , settings_(iniPath, QSettings::IniFormat)
{
}

JsSettingsWrapper::~JsSettingsWrapper() = default;

void JsSettingsWrapper::setValue(const QString& key, const QJSValue& value)
{
    settings_.setValue(key, value.toVariant());
}

QVariant JsSettingsWrapper::value(const QString& key, const QJSValue& defaultValue)
{
    const QVariant fallback = defaultVariant(defaultValue);
    return valueOfDefaultType(settings_.value(key, fallback), fallback);
}

QVariant JsSettingsWrapper::value(const QString& key)
{
    return settings_.value(key);
}

QVariantList JsSettingsWrapper::keys() const
{
    QVariantList out;
    for (const QString& key : settings_.allKeys())
        out << key;
    return out;
}

void JsSettingsWrapper::clear()
{
    settings_.clear();
}

void JsSettingsWrapper::remove(const QString& key)
{
    settings_.remove(key);
}

bool JsSettingsWrapper::contains(const QString& key) const
{
    return settings_.contains(key);
}

} // namespace Qvx
