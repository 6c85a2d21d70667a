/*
 * Turns elements of parsed JSON into stack and material definitions. The base constructor runs
 * first, reads the common keys and sets valid; a derived constructor stops if that failed and
 * otherwise reads its own keys. Bad input is reported through valid, not by an exception.
 */
#include "oglutils/src/ShaderDefinition.h"

namespace Qvx {
namespace OGLHelpers {

ShaderDefinition::ShaderDefinition(const QVariant& element)
    : source(element)
{
    if (element.isNull() || element.type() != QVariant::Map)
        return;
    const QVariantMap map = element.toMap();
    const auto idIt = map.constFind(QStringLiteral("id"));
    if (idIt == map.constEnd())
        return;
    id = idIt->toString();
    const auto labelIt = map.constFind(QStringLiteral("label"));
    // A missing label falls back to the id, but a label that is present and empty stays empty.
    label = labelIt != map.constEnd() ? labelIt->toString() : id;
    valid = true;
}

ShaderStackDefinition::ShaderStackDefinition(const QVariant& element)
    : ShaderDefinition(element)
{
    if (!valid)
        return;
    const QVariantList entries = element.toMap().value(QStringLiteral("channels")).toList();
    for (const QVariant& entry : entries) {
        const QVariantMap channel = entry.toMap();
        if (channel.contains(QStringLiteral("id")))
            channels.append(channel);
    }
    // Withdraws the validity granted by the base, while id and label stay filled.
    valid = !channels.isEmpty();
}

ShaderMaterialDefinition::ShaderMaterialDefinition(const QVariant& element)
    : ShaderDefinition(element)
{
    if (!valid)
        return;
    const QVariantMap map = element.toMap();
    const QVariant sizeValue = map.value(QStringLiteral("size"));
    if (sizeValue.type() == QVariant::Int) {
        size = sizeValue.toInt();
    } else {
        bool ok = false;
        const int converted = sizeValue.toInt(&ok);
        // A missing key or a text such as "abc" gives 0; the text "12" gives 12.
        size = ok ? converted : 0;
    }
    defaultValue = map.value(QStringLiteral("default")).toString();
    const auto colorIt = map.constFind(QStringLiteral("default_color"));
    if (colorIt != map.constEnd()) {
        const QVariantList components = colorIt->toList();
        if (components.size() == 3 || components.size() == 4) {
            // Alpha starts at 1, so [1, 0, 0] becomes (1, 0, 0, 1); a fourth component overwrites
            // it. Other lengths keep the all-zero default.
            defaultColor = { { 0.f, 0.f, 0.f, 1.f } };
            for (int i = 0; i < components.size(); ++i)
                defaultColor[size_t(i)] = components[i].toFloat();
        }
    }
}

} // namespace OGLHelpers
} // namespace Qvx
