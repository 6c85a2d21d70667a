/*
 * Reads a shader states document into `ShaderStates`, checking its structure on the way.
 * `readShaderStates` checks the root and hands each section to its reader. Shaders must be read
 * first, because `readTextureSets` accepts only entries that name an instance already in
 * `states.shaders`. A bad root or section stops the reading with an error, while a bad entry costs
 * only itself and a warning.
 */
#include "shadertweaks/src/ShaderStates.h"

#include "shadertweaks/src/ShaderTweaksConstants.h"

#include <QCoreApplication>

namespace Qvx {

namespace {

const QString kShader = QStringLiteral("shader");

QString tr(const char* text)
{
    // The context string is part of the lookup key for translations, so changing it loses the
    // existing ones.
    return QCoreApplication::translate("ShaderStates", text);
}

bool isMap(const QVariant& value)
{
    return value.canConvert<QVariantMap>();
}

void readShaders(ShaderStates& states, const QVariantMap& shaders)
{
    for (auto it = shaders.constBegin(); it != shaders.constEnd(); ++it) {
        if (!isMap(*it)) {
            logWarning(kShadersLog, QStringLiteral("Bad JSON format for the shader definition '%1'").arg(it.key()));
            continue;
        }
        QVariantMap definition = it->toMap();
        const auto shader = definition.constFind(kShader);
        // The test is convertibility, not type, so a number is accepted and becomes its text.
        if (shader == definition.constEnd() || !shader->canConvert<QString>()) {
            logWarning(kShadersLog,
                tr("The shader definition should contains a 'shader' value with the name of the shader to use"));
            continue;
        }
        const QString shaderName = shader->toString();
        // Changes the local copy only, and replaces any "name" the definition brought along, so
        // the name and the map key agree.
        definition.insert(QStringLiteral("name"), it.key());
        states.shaders.insert(it.key(), { shaderName, definition });
    }
}

void readTextureSets(ShaderStates& states, const QVariantMap& sets)
{
    for (auto it = sets.constBegin(); it != sets.constEnd(); ++it) {
        if (!isMap(*it)) {
            logWarning(
                kShadersLog, QStringLiteral("Bad JSON format for the texture set definition '%1'").arg(it.key()));
            continue;
        }
        const QVariantMap entry = it->toMap();
        const auto shader = entry.constFind(kShader);
        if (shader == entry.constEnd() || !shader->canConvert<QString>()) {
            logWarning(kShadersLog, QStringLiteral("No shader defined for the texture set '%1'").arg(it.key()));
            continue;
        }
        const QString instance = shader->toString();
        // With only "Main" among the shaders, a set with {"shader": "Main"} is kept and one with
        // {"shader": "Aux"} is skipped. The name compared is the instance key, not the shader
        // resource.
        if (!states.shaders.contains(instance)) {
            logWarning(kShadersLog,
                QStringLiteral("The shader instance '%1' is not defined for the texture set '%2'")
                    .arg(instance, it.key()));
            continue;
        }
        states.textureSets.insert(it.key(), { instance, entry });
    }
}

} // namespace

bool readShaderStates(ShaderStates& states, const QVariant& document)
{
    // `states` is not cleared here: entries already in it stay, count as known instances, and are
    // replaced when the same key is read again.
    if (document.isNull() || !isMap(document)) {
        logError(kShadersLog, tr("Bad JSON format of the shaders states"));
        return false;
    }
    const QVariantMap root = document.toMap();
    const auto shaders = root.constFind(QStringLiteral("shaders"));
    // A missing section is no error, so an empty object gives true and adds nothing.
    if (shaders != root.constEnd()) {
        if (!isMap(*shaders)) {
            logError(kShadersLog, tr("Bad JSON format of the shaders definitions"));
            return false;
        }
        readShaders(states, shaders->toMap());
    }
    const auto sets = root.constFind(QStringLiteral("texturesets"));
    if (sets != root.constEnd()) {
        // On this failure the shaders read above remain in `states`.
        if (!isMap(*sets)) {
            logError(kShadersLog, tr("Bad JSON format of the texture sets definitions"));
            return false;
        }
        readTextureSets(states, sets->toMap());
    }
    return true;
}

} // namespace Qvx
