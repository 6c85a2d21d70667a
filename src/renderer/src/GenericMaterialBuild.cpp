// The technique build of the generic material: one program of the shader resource per profile and render
// technique, its declared parameters matched against the linked program's uniforms once, so that a draw never
// searches by name.
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/ShaderDeclarations.h"
#include "oglutils/src/ShaderProgram.h"
#include "renderer/src/AutoUniforms.h"
#include "renderer/src/GenericMaterialImpl.h"
#include "resources/src/ResourceLockGuard.h"
#include "shaders/src/ResourceShader.h"

#include <QCoreApplication>
#include <map>

namespace Qvx {

namespace {

using Impl = GenericMaterial::Impl_;

// The opacity channel of the painted document.
const TexturesGroup::Key kOpacityChannel = TexturesGroup::DocumentChannelKey { QString(), 8 };

// The first argument is the translation context, so a translated message has to be filed under
// "GenericMaterial" to be found.
QString tr(const char* text)
{
    return QCoreApplication::translate("GenericMaterial", text);
}

// An automatic declaration on a structure becomes one declaration per member, in the members' order.
std::vector<OGLHelpers::ShaderParam> expandStructures(
    std::vector<OGLHelpers::ShaderParam>&& declared, const GenericMaterialIndexes::StructMembers& members)
{
    std::vector<OGLHelpers::ShaderParam> out;
    out.reserve(declared.size());
    for (OGLHelpers::ShaderParam& param : declared) {
        // Only automatic declarations are looked up. Any other kind, and an automatic one whose
        // name has no members in the program, passes through unchanged.
        const auto found = param.kind == OGLHelpers::ShaderParam::Auto ? members.find(param.name) : members.end();
        if (found == members.end()) {
            out.push_back(std::move(param));
            continue;
        }
        for (const auto& member : found->second) {
            // The copy keeps the kind and the automatic value, so each member is later resolved
            // with the same words. With members "a" and "b", a declaration on "tex" becomes
            // "tex.a" and "tex.b".
            OGLHelpers::ShaderParam copy = param;
            copy.name = param.name + QLatin1Char('.') + member.first;
            copy.type = member.second;
            out.push_back(std::move(copy));
        }
    }
    return out;
}

// Cull and nonlocal flags keep their current value, and blending stays as it is, when a
// directive's value is not one of those listed.
void applyStateDirectives(const OGLHelpers::ShaderDescriptions& descriptions, Impl::Technique& technique)
{
    // Keyed by name, so when several stages give the same directive, the last one in stage order
    // wins.
    std::map<QString, OGLHelpers::ShaderState> directives;
    for (const OGLHelpers::ShaderDescription& stage : descriptions) {
        for (const OGLHelpers::ShaderState& state : stage.states)
            directives[state.name] = state;
    }
    for (const auto& entry : directives) {
        const QString& name = entry.first;
        const QString& value = entry.second.value;
        if (name == QLatin1String("cull_face") || name == QLatin1String("nonlocal")) {
            bool& flag = name == QLatin1String("cull_face") ? technique.cullFace : technique.nonlocal;
            if (value == QLatin1String("on"))
                flag = true;
            else if (value == QLatin1String("off"))
                flag = false;
        } else if (name == QLatin1String("blend")) {
            // The factors are source and destination colour, then source and destination alpha.
            // With "over" and additive blending, a source alpha of 0.25 over a destination alpha
            // of 0.5 gives 0.25 + 0.75 * 0.5 = 0.625.
            if (value == QLatin1String("over"))
                technique.blend
                    = Impl::BlendFunctions { GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA };
            else if (value == QLatin1String("over_premult"))
                technique.blend
                    = Impl::BlendFunctions { GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA };
            else if (value == QLatin1String("add"))
                technique.blend = Impl::BlendFunctions { GL_ONE, GL_ONE, GL_ONE, GL_ONE };
            else if (value == QLatin1String("multiply"))
                technique.blend = Impl::BlendFunctions { GL_DST_COLOR, GL_ZERO, GL_DST_ALPHA, GL_ZERO };
        }
    }
}

// Resolves the automatic parameter `record`; false (and the log line) when its name resolves to nothing.
bool resolveAutomatic(Impl::TechniqueParameter& record, Impl::Technique& technique)
{
    const QStringList words = record.declaration.value.toStringList();
    const QString name = words.value(0);
    GLenum expected = 0;
    // The table of plain automatic uniforms is tried first; a name found there is never parsed as
    // a texture name, even when its type does not match.
    const int32_t index = findAutoUniform(name);
    if (index >= 0) {
        expected = kAutoUniforms[size_t(index)].type;
        // On a type mismatch the index stays at kNoAutoIndex while `expected` is nonzero, which
        // selects the mismatch message below instead of the unknown-name one.
        if (GLenum(record.target.glType()) == expected)
            record.autoIndex = index;
    } else {
        const TextureAutoName first = parseTextureAutoName(name, record.declaration.name);
        bool resolved = first.autoIndex != Impl::kNoAutoIndex;
        std::optional<TexturesGroup::Key> fallbackKey;
        // The form "first or second" gives a fallback key. Both names must resolve to the same
        // index: a texture paired with a size, 56 against 57, makes the whole parameter fail.
        if (resolved && words.size() == 3 && words[1] == QLatin1String("or")) {
            const TextureAutoName second = parseTextureAutoName(words[2], record.declaration.name);
            if (second.autoIndex != first.autoIndex)
                resolved = false;
            else
                fallbackKey = second.key;
        }
        if (resolved) {
            record.autoIndex = first.autoIndex;
            if (!technique.usesOpacityChannel && first.key && *first.key == kOpacityChannel)
                technique.usesOpacityChannel = true;
            // Without a form or a key the parameter gets no channel binding, and uploadChannel
            // then binds with form 1 and answers 0 for kind 58.
            if (first.form != 0 && first.key)
                record.channel = Impl::ChannelBinding { *first.key, fallbackKey, first.form };
        }
    }
    if (record.autoIndex != Impl::kNoAutoIndex)
        return true;
    const QString joined = words.join(QLatin1Char(' '));
    if (expected != 0)
        logError(kGenericMaterialLog,
            tr("Type mismatch for param auto '%1'. Actual compiled type '%2', expected type '%3'")
                .arg(joined, record.declaration.type, GenericMaterialIndexes::glslTypeName(expected)));
    else
        logError(kGenericMaterialLog, tr("Param auto '%1' unknown.").arg(joined));
    return false;
}

} // namespace

// Links the program, pairs each declaration with its uniform, resolves the automatic ones, reports
// unset names and finally settles the render states. The caller must already hold the resource's
// write lock through `guard`.
void GenericMaterial::Impl_::buildTechnique(
    ResourceLockGuard& guard, int32_t profile, int32_t renderTechnique, OglUtils::OglContextData& context)
{
    Technique& t = technique(profile, renderTechnique);
    // Cleared before any early return, so a failed build is not repeated on every draw but waits
    // until the flag is set again.
    t.needsBuild = false;
    auto* resource = qobject_cast<ResourceShader*>(shader.data());
    if (!resource)
        return;

    const OGLHelpers::ShaderDescriptions& descriptions
        = resource->program(renderTechnique, profile == Plain ? ResourceShader::NoTessellation : 0);
    t.program = OGLHelpers::createProgram(descriptions, context.programCache, nullptr);
    if (!t.program)
        return;
    t.tessellated = !descriptions[2].source.isEmpty();

    // A variant without tessellation stages builds the same program in both profiles.
    Technique& plain = technique(Plain, renderTechnique);
    // The plain technique can be reused only once it has been built; otherwise this profile goes
    // through the full build itself.
    if (!t.tessellated && profile == Tessellated && !plain.needsBuild) {
        // This copies the parameter vector too, so the copied facing pointer still points into the
        // plain technique's records until it is rebased.
        t = plain;
        // The copy's facing parameter is the same declaration in the copy's own records.
        if (plain.facingParameter)
            t.facingParameter = &t.parameters[size_t(plain.facingParameter - plain.parameters.data())];
        return;
    }

    const OglUtils::OglProgram& program = *t.program;
    const GenericMaterialIndexes::StructMembers members = GenericMaterialIndexes::uniformStructMembers(program);
    // Expansion has to come before the lookup below, because the program lists a structure's
    // members under dotted names, not the structure itself.
    std::vector<OGLHelpers::ShaderParam> expanded
        = expandStructures(OGLHelpers::programDeclarations(descriptions), members);

    t.parameters.clear();
    // Sized once and not resized afterwards: the facing pointer and the name index refer to these
    // elements. Clearing first gives every record a fresh target and index.
    t.parameters.resize(expanded.size());
    for (size_t i = 0; i < expanded.size(); ++i) {
        TechniqueParameter& record = t.parameters[i];
        record.declaration = std::move(expanded[i]);
        const QByteArray name = record.declaration.name.toUtf8();
        if (const auto* uniform = program.findUniform(name.constData()))
            record.target.setUniform(uniform);
        else if (const auto* sampler = program.findSampler(name.constData()))
            record.target.setSampler(sampler);
    }
    const std::vector<QStringRef> parameterNames = GenericMaterialIndexes::parameterNameIndex(t.parameters);

    // Failure is collected rather than returned at once, so one build logs every automatic
    // parameter that cannot be resolved.
    bool failed = !descriptions[0].errors.isEmpty() || !descriptions[4].errors.isEmpty();
    for (TechniqueParameter& record : t.parameters) {
        // A declaration without a target is not in the linked program, so even an unknown
        // automatic name on it does not fail the build.
        if (!record.target.info() || record.declaration.kind != OGLHelpers::ShaderParam::Auto)
            continue;
        if (!resolveAutomatic(record, t))
            failed = true;
        if (record.autoIndex == 16)
            t.facingParameter = &record;
    }

    const char* const alphaTestName = "qvx_alpha_test";
    const OglUtils::OglProgram::UniformInfo* alphaTest = program.findUniform(alphaTestName);
    // Only a bool counts as the alpha test switch. It is then left out of the name index, since
    // the upload sets it by location and it needs no declaration.
    const bool hasAlphaTest = alphaTest && alphaTest->type == GL_BOOL;
    if (hasAlphaTest)
        t.alphaTestLocation = alphaTest->location;
    const std::vector<QLatin1String> programNames
        = GenericMaterialIndexes::programNameIndex(program, hasAlphaTest ? alphaTestName : nullptr);
    // Both indexes are sorted; names the program has that no declaration names are never set.
    auto declared = parameterNames.begin();
    // Walks both lists in step, which relies on their orders agreeing, as they do for ASCII names.
    // With "a", "c" declared and "a", "b", "c" in the program, "b" stops at "c" and is reported,
    // then "c" matches. A report does not fail the build.
    for (const QLatin1String& name : programNames) {
        const QString programName(name);
        while (declared != parameterNames.end() && *declared < programName)
            ++declared;
        if (declared == parameterNames.end() || *declared != programName)
            logWarning(kGenericMaterialLog, tr("The uniform '%1' will never be set.").arg(programName));
    }

    if (failed) {
        logError(kGenericMaterialLog, tr("Creation of the shader %1 failed").arg(resource->name()));
        // The null program is what marks the failure and makes prepare use the fallback; the
        // parameter records stay filled.
        t.program = nullptr;
        return;
    }

    switch (renderTechnique) {
    case K7Renderer::Shadow:
        t.cullFace = false;
        break;
    // Visibility takes its culling from the shading technique of the same profile and ignores its
    // own directives, so both passes cull the same faces. Shading is built first if needed; that
    // nested call takes the default branch and goes no deeper. `t` stays valid because the
    // techniques sit in fixed arrays.
    case K7Renderer::Visibility: {
        Technique& shading = technique(profile, K7Renderer::Shading);
        if (shading.needsBuild)
            buildTechnique(guard, profile, K7Renderer::Shading, context);
        t.cullFace = shading.cullFace;
        break;
    }
    default:
        applyStateDirectives(descriptions, t);
        break;
    }
    logDebugInfo(kGenericMaterialLog).noquote()
        << QStringLiteral("Creation of the shader %1 successful").arg(resource->name());
}

} // namespace Qvx
