/*
 * Keeps the MDL source of eight standard modules as string literals compiled into the library and
 * finds one by its bare name. Names and texts sit in two arrays matched by position, and the
 * search walks both with one index. The texts refer to each other by import and by qualified name,
 * so a declaration removed from one can leave another naming nothing. A raw literal ends at the
 * first closing parenthesis directly followed by a double quote, so no text may contain that pair.
 */
#include "MdlStandardModules.h"

namespace ptsdk::core {

namespace {

// One name can stand for several annotations that differ only in their parameters: hard_range is
// declared for int, float, double, float2, float3 and color. A search by name alone is therefore
// ambiguous, and the parameter types are needed to choose.
const char* const anno = R"(mdl 1.3;

export annotation description(string description);
export annotation display_name(string name);
export annotation in_group(string group);
export annotation in_group(string group, string subgroup);
export annotation in_group(string group, string subgroup, string subsubgroup);
export annotation hidden();
export annotation unused();
export annotation unused(string description);
export annotation author(string name);
export annotation contributor(string name);
export annotation copyright_notice(string copyright);
export annotation created(int year, int month, int day, string notes);
export annotation modified(int year, int month, int day, string notes);
export annotation version(int major, int minor, int patch, string prerelease);
export annotation key_words(string[] words);
export annotation hard_range(int min, int max);
export annotation hard_range(float min, float max);
export annotation hard_range(double min, double max);
export annotation hard_range(float2 min, float2 max);
export annotation hard_range(float3 min, float3 max);
export annotation hard_range(color min, color max);
export annotation soft_range(int min, int max);
export annotation soft_range(float min, float max);
export annotation soft_range(double min, double max);
export annotation soft_range(float2 min, float2 max);
export annotation soft_range(float3 min, float3 max);
export annotation soft_range(color min, color max);
)";

// ::base calls all four: the texture functions with index 0 as field defaults of
// texture_coordinate_info, normal() in a function body. Renaming one here means renaming it there.
const char* const state = R"(mdl 1.3;

// What the defaults of ::base read.
export float3 normal() varying;
export float3 texture_coordinate(int index) varying;
export float3 texture_tangent_u(int index) varying;
export float3 texture_tangent_v(int index) varying;
)";

// MdlTypeReader answers ::tex::gamma_mode from its own predefined enum without reading this
// declaration, so the codes 0, 1 and 2 must stay equal to the gammaModes table in MdlTypes.cpp.
// wrap_mode has no such table; its values come from this text.
const char* const tex = R"(mdl 1.3;

export enum gamma_mode { gamma_default = 0, gamma_linear = 1, gamma_srgb = 2 };
export enum wrap_mode { wrap_clamp = 0, wrap_repeat = 1, wrap_mirrored_repeat = 2, wrap_clip = 3 };
)";

// A version line alone still makes a non-null text, so the import of ::math in the std module
// names a module that can be found.
const char* const math = R"(mdl 1.3;
)";

// As in C, FLOAT_MIN is the smallest positive normal float, not the most negative one.
const char* const limits = R"(mdl 1.3;

export const int INT_MIN = -2147483648;
export const int INT_MAX = 2147483647;
export const float FLOAT_MIN = 1.175494351e-38;
export const float FLOAT_MAX = 3.402823466e+38;
)";

const char* const df = R"(mdl 1.3;
)";

// The variable's name does not hide std::string below, because a name before :: is looked up among
// namespaces and types only. The module only imports, and MdlTypeReader does not follow imports:
// ::std::wrap_mode names no type, ::tex::wrap_mode does.
const char* const std = R"(mdl 1.3;

import ::anno::*;
import ::state::*;
import ::math::*;
import ::tex::*;
import ::limits::*;
import ::df::*;
)";

// Plain type names are looked up in this module alone: mono_mode becomes ::base::mono_mode, while
// wrap_mode needs its tex:: prefix although ::tex is imported.
const char* const base = R"(mdl 1.3;

import ::anno::*;
import ::state::*;
import ::tex::*;

export enum mono_mode [[ anno::description("How a colour becomes one number") ]] {
    mono_alpha = 0,
    mono_average = 1,
    mono_luminance = 2,
    mono_maximum = 3
};

export struct texture_coordinate_info {
    float3 position = state::texture_coordinate(0);
    float3 tangent_u = state::texture_tangent_u(0);
    float3 tangent_v = state::texture_tangent_v(0);
};

export struct texture_return {
    color tint = color(0.0);
    float mono = 0.0;
};

export uniform float4x4 rotation_translation_scale(
    uniform float3 rotation = float3(0.0) [[ anno::description("Rotation in radians") ]],
    uniform float3 translation = float3(0.0),
    uniform float3 scaling = float3(1.0)
) uniform
{
    return float4x4(1.0);
}

export texture_coordinate_info transform_coordinate(
    float4x4 transform,
    texture_coordinate_info coordinate = texture_coordinate_info()
)
{
    return coordinate;
}

export texture_return file_texture(
    uniform texture_2d texture,
    color color_offset = color(0.0),
    color color_scale = color(1.0),
    uniform mono_mode mono_source = mono_alpha,
    texture_coordinate_info uvw = texture_coordinate_info(),
    float2 crop_u = float2(0.0, 1.0),
    float2 crop_v = float2(0.0, 1.0),
    uniform tex::wrap_mode wrap_u = tex::wrap_repeat,
    uniform tex::wrap_mode wrap_v = tex::wrap_repeat,
    uniform bool clip = false
) [[ anno::description("A colour and a number looked up in a texture") ]]
{
    return texture_return();
}

export float3 tangent_space_normal_texture(
    uniform texture_2d texture,
    float factor = 1.0,
    bool flip_tangent_u = false,
    bool flip_tangent_v = false,
    texture_coordinate_info uvw = texture_coordinate_info(),
    float2 crop_u = float2(0.0, 1.0),
    float2 crop_v = float2(0.0, 1.0),
    uniform tex::wrap_mode wrap_u = tex::wrap_repeat,
    uniform tex::wrap_mode wrap_v = tex::wrap_repeat,
    uniform bool clip = false,
    float scale = 1.0,
    float offset = 0.0
)
{
    return state::normal();
}

export color sun_and_sky(
    uniform float multiplier = 0.10,
    uniform color rgb_unit_conversion = color(1.0),
    uniform float haze = 0.5,
    uniform float redblueshift = 0.0,
    uniform float saturation = 1.0,
    uniform float horizon_height = 0.0,
    uniform float horizon_blur = 0.1,
    uniform color ground_color = color(0.4),
    uniform color night_color = color(0.0),
    uniform float3 sun_direction = float3(0.0, 0.45, 1.0),
    uniform float sun_disk_intensity = 1.0,
    uniform float sun_disk_scale = 0.5,
    uniform float sun_glow_intensity = 1.0,
    uniform bool sky_luminance_mode = false,
    uniform float zenith_luminance = 0.0,
    uniform float diffuse_luminance = 0.0,
    uniform bool physically_scaled_sun = false
)
{
    return color(0.0);
}

export texture_return environment_spherical(uniform texture_2d texture = texture_2d())
{
    return texture_return();
}
)";

} // namespace

// The order is shared with the texts array below. A size raised without a new name would leave a
// null entry, which must not be compared with a std::string.
const char* const standardModuleNames[8] = { "base", "std", "limits", "anno", "state", "math", "tex", "df" };

const char* standardModuleText(const std::string& name)
{
    // Same order as standardModuleNames: "limits" is entry 2 in both. The array is local, but the
    // pointers in it lead to literals that last as long as the program, so the caller frees
    // nothing.
    const char* const texts[8] = { base, std, limits, anno, state, math, tex, df };
    for (int i = 0; i < 8; ++i)
        if (name == standardModuleNames[i])
            return texts[i];
    // Names match exactly and without a leading "::", so "::base" ends here too.
    return nullptr;
}

} // namespace ptsdk::core
