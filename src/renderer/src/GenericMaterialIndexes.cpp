/*
 * Builds sorted name tables for a material's parameters and its GL program's uniforms, groups
 * dotted uniform names into structs, and resolves automatic texture names to a texture key. The
 * two index functions return views into their argument's strings, so a result is good only while
 * that argument stays alive and unchanged. textureAutoNames holds the one sorted table that
 * parseTextureAutoName searches. The parse also picks an autoIndex from 56 to 59, the numbers that
 * the switch in uploadUniforms passes on to uploadChannel.
 */
#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/ChannelTypes.h"
#include "renderer/src/GenericMaterialImpl.h"

#include <algorithm>
#include <cstring>

namespace Qvx {

namespace GenericMaterialIndexes {

// Each QStringRef points at the QString object inside the vector, so growing, reordering or
// destroying `parameters` leaves the index dangling. Equal names stay as separate entries.
std::vector<QStringRef> parameterNameIndex(const std::vector<GenericMaterial::Impl_::TechniqueParameter>& parameters)
{
    std::vector<QStringRef> index;
    index.reserve(parameters.size());
    for (const auto& p : parameters)
        index.emplace_back(&p.declaration.name, 0, p.declaration.name.size());
    std::sort(index.begin(), index.end());
    return index;
}

std::vector<QLatin1String> programNameIndex(const OglUtils::OglProgram& program, const char* excluded)
{
    std::vector<QLatin1String> index;
    for (const auto& u : program.uniforms()) {
        // A null `excluded` keeps every uniform. The samplers below are added without this test.
        if (!excluded || u.name != excluded)
            index.emplace_back(u.name.data(), int(u.name.size()));
    }
    for (const auto& s : program.samplers())
        index.emplace_back(s.name.data(), int(s.name.size()));
    std::sort(index.begin(), index.end(), [](QLatin1String a, QLatin1String b) {
        // Compares bytes over the shorter length and lets the shorter name win a tie, so "tex"
        // sorts before "tex_a". The sizes are used because a QLatin1String need not end in a null
        // byte.
        const int common = std::min(a.size(), b.size());
        const int c = std::memcmp(a.data(), b.data(), size_t(common));
        return c != 0 ? c < 0 : a.size() < b.size();
    });
    return index;
}

StructMembers uniformStructMembers(const OglUtils::OglProgram& program)
{
    StructMembers members;
    const auto add = [&](const OglUtils::OglProgram::UniformInfo& info) {
        // The first dot splits the name: "light.color.r" becomes member "color.r" of struct
        // "light", and "lights[0].pos" goes under "lights[0]". Names without a dot belong to no
        // struct and are skipped.
        const size_t dot = info.name.find('.');
        if (dot == std::string::npos)
            return;
        members[QString::fromLatin1(info.name.data(), int(dot))].emplace_back(
            QString::fromLatin1(info.name.data() + dot + 1, int(info.name.size() - dot - 1)), glslTypeName(info.type));
    };
    // Within a struct the plain members come before the samplers, whatever order the shader
    // declares them in.
    for (const auto& u : program.uniforms())
        add(u);
    for (const auto& s : program.samplers())
        add(s);
    return members;
}

// A type outside the list, such as GL_BOOL_VEC2, gives a null QString, which uniformStructMembers
// then stores as the member's type.
QString glslTypeName(GLenum type)
{
    switch (type) {
    case GL_FLOAT:
        return QStringLiteral("float");
    case GL_FLOAT_VEC2:
        return QStringLiteral("vec2");
    case GL_FLOAT_VEC3:
        return QStringLiteral("vec3");
    case GL_FLOAT_VEC4:
        return QStringLiteral("vec4");
    case GL_INT:
        return QStringLiteral("int");
    case GL_INT_VEC2:
        return QStringLiteral("ivec2");
    case GL_INT_VEC3:
        return QStringLiteral("ivec3");
    case GL_INT_VEC4:
        return QStringLiteral("ivec4");
    case GL_UNSIGNED_INT:
        return QStringLiteral("uint");
    case GL_UNSIGNED_INT_VEC2:
        return QStringLiteral("uvec2");
    case GL_UNSIGNED_INT_VEC3:
        return QStringLiteral("uvec3");
    case GL_UNSIGNED_INT_VEC4:
        return QStringLiteral("uvec4");
    case GL_BOOL:
        return QStringLiteral("bool");
    case GL_FLOAT_MAT2:
        return QStringLiteral("mat2");
    case GL_FLOAT_MAT3:
        return QStringLiteral("mat3");
    case GL_FLOAT_MAT4:
        return QStringLiteral("mat4");
    case GL_SAMPLER_1D:
        return QStringLiteral("sampler1D");
    case GL_SAMPLER_2D:
        return QStringLiteral("sampler2D");
    case GL_SAMPLER_CUBE:
        return QStringLiteral("samplerCube");
    case GL_SAMPLER_2D_ARRAY:
        return QStringLiteral("sampler2DArray");
    case GL_SAMPLER_3D:
        return QStringLiteral("sampler3D");
    case GL_UNSIGNED_INT_SAMPLER_1D:
        return QStringLiteral("usampler1D");
    case GL_UNSIGNED_INT_SAMPLER_2D:
        return QStringLiteral("usampler2D");
    case GL_UNSIGNED_INT_SAMPLER_3D:
        return QStringLiteral("usampler3D");
    default:
        return QString();
    }
}

} // namespace GenericMaterialIndexes

const std::vector<std::pair<QString, TexturesGroup::Key>>& textureAutoNames()
{
    using AK = TexturesGroup::AdditionalKeys;
    // Built once, on the first call; later calls return the same table, so the reference stays
    // valid until the program exits.
    static const std::vector<std::pair<QString, TexturesGroup::Key>> table = []() {
        std::vector<std::pair<QString, TexturesGroup::Key>> rows = {
            { "texture_ambientocclusion", AK::AmbientOcclusion },
            { "texture_curvature", AK::Curvature },
            { "texture_id", AK::Id },
            { "texture_layermask", AK::LayerMask },
            { "texture_normal", AK::Normal },
            { "texture_normal_ws", AK::WorldSpaceNormal },
            { "texture_position", AK::Position },
            { "texture_selection", AK::Selection },
            { "texture_thickness", AK::Thickness },
            { "texture_blue_noise", AK::BlueNoise },
            { "texture_environment", QString("Environment") },
            { "texture_ao", AK::AmbientOcclusion },
            { "channel_ao", TexturesGroup::DocumentChannelKey { QString(), 0x800000 } },
        };
        // The generated rows must follow the fixed ones: should a channel yield "channel_ao" too,
        // the stable sort leaves the fixed row first and the generated one is dropped.
        for (unsigned type : ChannelTypeRange(0xFFFFFFF, 0xFFFFFFF)) {
            rows.emplace_back(QStringLiteral("channel_%1").arg(channelIdentifier(int(type))).toLower(),
                TexturesGroup::DocumentChannelKey { QString(), int(type) });
        }
        // Sorted, the first row of a name kept.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // std::unique merges neighbours only, so it depends on the sort just above.
        rows.erase(
            std::unique(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            rows.end());
        return rows;
    }();
    return table;
}

// Returns a default result when no table name matches. When the name matches but its suffix or
// member is unknown, the key is set and autoIndex and form keep their defaults.
TextureAutoName parseTextureAutoName(const QString& autoName, const QString& uniformName)
{
    TextureAutoName result;
    const int dot = autoName.indexOf(QLatin1Char('.'));
    const QString qualifier = dot < 0 ? QString() : autoName.left(dot);
    const QString name = dot < 0 ? autoName : autoName.mid(dot + 1);
    if (name.isEmpty())
        return result;

    // The greatest table name not above the lower-cased name, then a case-sensitive prefix test.
    const auto& table = textureAutoNames();
    const QString lower = name.toLower();
    // For "texture_normal_size" the bound is "texture_normal_ws", so the step back lands on
    // "texture_normal"; the rest, "_size", then gives autoIndex 57 and form 1.
    auto found = std::upper_bound(
        table.begin(), table.end(), lower, [](const QString& n, const auto& row) { return n < row.first; });
    // Every table name is greater, so stepping back would leave the table.
    if (found == table.begin())
        return result;
    --found;
    if (!name.startsWith(found->first))
        return result;

    // A copy, so that writing the qualifier below does not change the shared table. Only document
    // channel keys take the qualifier; for other keys it is dropped.
    TexturesGroup::Key key = found->second;
    if (auto* document = std::get_if<TexturesGroup::DocumentChannelKey>(&key))
        document->name = qualifier;
    result.key = key;

    const QStringRef suffix = name.midRef(found->first.size());
    if (!suffix.isEmpty()) {
        if (suffix == QLatin1String("_is_set")) {
            result.autoIndex = 58;
            result.form = 1;
        } else if (suffix == QLatin1String("_size")) {
            result.autoIndex = 57;
            result.form = 1;
        }
        return result;
    }
    // With no suffix on the automatic name, the uniform's own name decides: "base.size" gives 57
    // with form 2, and plain "base" gives 56 with form 1.
    const int memberDot = uniformName.indexOf(QLatin1Char('.'));
    if (memberDot < 0) {
        result.autoIndex = 56;
        result.form = 1;
        return result;
    }
    const QStringRef member = uniformName.midRef(memberDot + 1);
    static const std::pair<const char*, int32_t> members[] = {
        { "is_set", 58 },
        { "lod_mask_select", 59 },
        { "size", 57 },
        { "tex", 56 },
    };
    for (const auto& m : members) {
        if (member == QLatin1String(m.first)) {
            result.autoIndex = m.second;
            result.form = 2;
            break;
        }
    }
    return result;
}

} // namespace Qvx
