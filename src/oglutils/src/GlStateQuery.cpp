/*
 * Asks the current GL context for fixed sequences of states and turns each answer into a text line
 * or folds it into a 64-bit hash. Two static lists say what to ask, and an entry's compile-time
 * kind selects the glGet function, the number of values and their treatment. Both outputs share
 * one read step that pairs the values with the GL error flag, so a rejected query leaves a marker
 * and the walk goes on. Building the lists makes no GL call; reading an entry needs a current
 * context.
 */
#include "oglutils/src/GlStateQuery.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <type_traits>

namespace Qvx::OglUtils {

namespace {

// Builds one list entry. The return converts the kind to the variant alternative of exactly that
// type: q<Float2State>(GL_DEPTH_RANGE, ...) is held as a Float2State, so a later visit knows to
// read two floats. Only the label's pointer is stored, so pass a string literal.
template <typename Kind> GlStateQuery q(GLenum pname, const char* label)
{
    Kind k;
    k.pname = pname;
    k.label = label;
    return k;
}

// NAME reads the 2D binding itself, and the entries after it describe level 0 of that same
// texture, so binding and active unit must stay put during a walk. TEXTURE DEPTH is the third
// dimension in texels; TEXTURE DEPTH SIZE is the bits of a depth component.
const std::vector<GlStateQuery>& buildTextureList()
{
    // A function-local static is built once, on the first call, even if threads race for it. A
    // caller running in another translation unit's static initialisation therefore gets a finished
    // list, whatever the initialisation order.
    static const std::vector<GlStateQuery> list {
        q<IntState>(GL_TEXTURE_BINDING_2D, "NAME"),
        q<TextureLevelState>(GL_TEXTURE_WIDTH, "TEXTURE WIDTH"),
        q<TextureLevelState>(GL_TEXTURE_HEIGHT, "TEXTURE HEIGHT"),
        q<TextureLevelState>(GL_TEXTURE_INTERNAL_FORMAT, "TEXTURE INTERNAL FORMAT"),
        q<TextureLevelState>(GL_TEXTURE_DEPTH, "TEXTURE DEPTH"),
        q<TextureLevelState>(GL_TEXTURE_RED_SIZE, "TEXTURE RED SIZE"),
        q<TextureLevelState>(GL_TEXTURE_GREEN_SIZE, "TEXTURE GREEN SIZE"),
        q<TextureLevelState>(GL_TEXTURE_BLUE_SIZE, "TEXTURE BLUE SIZE"),
        q<TextureLevelState>(GL_TEXTURE_ALPHA_SIZE, "TEXTURE ALPHA SIZE"),
        q<TextureLevelState>(GL_TEXTURE_DEPTH_SIZE, "TEXTURE DEPTH SIZE"),
        q<TextureLevelState>(GL_TEXTURE_COMPRESSED, "TEXTURE COMPRESSED"),
        q<TextureLevelState>(GL_TEXTURE_BUFFER_OFFSET, "TEXTURE BUFFER OFFSET"),
    };
    return list;
}

// Labels are the enum names without "GL_" and with spaces; the four ranges keep their enum names. A few
// floating-point states and the cull-face switch are read as integers, and the array-buffer binding as a
// float, as the list has always done; three labels are queried twice.
const std::vector<GlStateQuery>& buildContextList()
{
    // The kind must hold as many values as GL writes for the name, because glGet takes no buffer
    // size: GL_VIEWPORT writes four integers, so it needs Int4State and would overrun an IntState.
    // The type is freer, since GL converts: array buffer 7 read as a float prints 7.000000, and a
    // depth clear value of 1.0 read as an integer prints 2147483647. Order matters too, because
    // the context hash depends on each entry's position.
    static const std::vector<GlStateQuery> list {
        q<IntState>(GL_ACTIVE_TEXTURE, "ACTIVE TEXTURE"),
        q<Float2State>(GL_ALIASED_LINE_WIDTH_RANGE, "GL_ALIASED_LINE_WIDTH_RANGE"),
        q<FloatState>(GL_ARRAY_BUFFER_BINDING, "ARRAY BUFFER BINDING"),
        q<BoolState>(GL_BLEND, "BLEND"),
        q<Float4State>(GL_BLEND_COLOR, "BLEND COLOR"),
        q<IntState>(GL_BLEND_DST_ALPHA, "BLEND DST ALPHA"),
        q<IntState>(GL_BLEND_DST_RGB, "BLEND DST RGB"),
        q<IntState>(GL_BLEND_EQUATION_RGB, "BLEND EQUATION RGB"),
        q<IntState>(GL_BLEND_EQUATION_ALPHA, "BLEND EQUATION ALPHA"),
        q<IntState>(GL_BLEND_SRC_ALPHA, "BLEND SRC ALPHA"),
        q<IntState>(GL_BLEND_SRC_RGB, "BLEND SRC RGB"),
        q<Float4State>(GL_COLOR_CLEAR_VALUE, "COLOR CLEAR VALUE"),
        q<BoolState>(GL_COLOR_LOGIC_OP, "COLOR LOGIC OP"),
        q<Bool4State>(GL_COLOR_WRITEMASK, "COLOR WRITEMASK"),
        q<IntState>(GL_MAX_COMPUTE_SHADER_STORAGE_BLOCKS, "MAX COMPUTE SHADER STORAGE BLOCKS"),
        q<IntState>(GL_MAX_COMBINED_SHADER_STORAGE_BLOCKS, "MAX COMBINED SHADER STORAGE BLOCKS"),
        q<IntState>(GL_MAX_COMPUTE_UNIFORM_BLOCKS, "MAX COMPUTE UNIFORM BLOCKS"),
        q<IntState>(GL_MAX_COMPUTE_TEXTURE_IMAGE_UNITS, "MAX COMPUTE TEXTURE IMAGE UNITS"),
        q<IntState>(GL_MAX_COMPUTE_UNIFORM_COMPONENTS, "MAX COMPUTE UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_COMPUTE_ATOMIC_COUNTERS, "MAX COMPUTE ATOMIC COUNTERS"),
        q<IntState>(GL_MAX_COMPUTE_ATOMIC_COUNTER_BUFFERS, "MAX COMPUTE ATOMIC COUNTER BUFFERS"),
        q<IntState>(GL_MAX_COMBINED_COMPUTE_UNIFORM_COMPONENTS, "MAX COMBINED COMPUTE UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS, "MAX COMPUTE WORK GROUP INVOCATIONS"),
        q<IntState>(GL_DISPATCH_INDIRECT_BUFFER_BINDING, "DISPATCH INDIRECT BUFFER BINDING"),
        q<IntState>(GL_MAX_DEBUG_GROUP_STACK_DEPTH, "MAX DEBUG GROUP STACK DEPTH"),
        q<IntState>(GL_DEBUG_GROUP_STACK_DEPTH, "DEBUG GROUP STACK DEPTH"),
        q<IntState>(GL_CONTEXT_FLAGS, "CONTEXT FLAGS"),
        q<IntState>(GL_CULL_FACE, "CULL FACE"),
        q<IntState>(GL_CURRENT_PROGRAM, "CURRENT PROGRAM"),
        q<IntState>(GL_DEPTH_CLEAR_VALUE, "DEPTH CLEAR VALUE"),
        q<IntState>(GL_DEPTH_FUNC, "DEPTH FUNC"),
        q<Float2State>(GL_DEPTH_RANGE, "GL_DEPTH_RANGE"),
        q<BoolState>(GL_DEPTH_TEST, "DEPTH TEST"),
        q<BoolState>(GL_DEPTH_WRITEMASK, "DEPTH WRITEMASK"),
        q<BoolState>(GL_DITHER, "DITHER"),
        q<BoolState>(GL_DOUBLEBUFFER, "DOUBLEBUFFER"),
        q<IntState>(GL_DRAW_BUFFER, "DRAW BUFFER"),
        q<IntState>(GL_DRAW_FRAMEBUFFER_BINDING, "DRAW FRAMEBUFFER BINDING"),
        q<IntState>(GL_READ_FRAMEBUFFER_BINDING, "READ FRAMEBUFFER BINDING"),
        q<IntState>(GL_ELEMENT_ARRAY_BUFFER_BINDING, "ELEMENT ARRAY BUFFER BINDING"),
        q<IntState>(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, "FRAGMENT SHADER DERIVATIVE HINT"),
        q<BoolState>(GL_LINE_SMOOTH, "LINE SMOOTH"),
        q<IntState>(GL_LINE_SMOOTH_HINT, "LINE SMOOTH HINT"),
        q<IntState>(GL_LINE_WIDTH, "LINE WIDTH"),
        q<IntState>(GL_LAYER_PROVOKING_VERTEX, "LAYER PROVOKING VERTEX"),
        q<IntState>(GL_LOGIC_OP_MODE, "LOGIC OP MODE"),
        q<IntState>(GL_MAJOR_VERSION, "MAJOR VERSION"),
        q<IntState>(GL_MAX_3D_TEXTURE_SIZE, "MAX 3D TEXTURE SIZE"),
        q<IntState>(GL_MAX_ARRAY_TEXTURE_LAYERS, "MAX ARRAY TEXTURE LAYERS"),
        q<IntState>(GL_MAX_CLIP_DISTANCES, "MAX CLIP DISTANCES"),
        q<IntState>(GL_MAX_COLOR_TEXTURE_SAMPLES, "MAX COLOR TEXTURE SAMPLES"),
        q<IntState>(GL_MAX_COMBINED_ATOMIC_COUNTERS, "MAX COMBINED ATOMIC COUNTERS"),
        q<IntState>(GL_MAX_COMBINED_FRAGMENT_UNIFORM_COMPONENTS, "MAX COMBINED FRAGMENT UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_COMBINED_GEOMETRY_UNIFORM_COMPONENTS, "MAX COMBINED GEOMETRY UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, "MAX COMBINED TEXTURE IMAGE UNITS"),
        q<IntState>(GL_MAX_COMBINED_UNIFORM_BLOCKS, "MAX COMBINED UNIFORM BLOCKS"),
        q<IntState>(GL_MAX_COMBINED_VERTEX_UNIFORM_COMPONENTS, "MAX COMBINED VERTEX UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_CUBE_MAP_TEXTURE_SIZE, "MAX CUBE MAP TEXTURE SIZE"),
        q<IntState>(GL_MAX_DEPTH_TEXTURE_SAMPLES, "MAX DEPTH TEXTURE SAMPLES"),
        q<IntState>(GL_MAX_DRAW_BUFFERS, "MAX DRAW BUFFERS"),
        q<IntState>(GL_MAX_DUAL_SOURCE_DRAW_BUFFERS, "MAX DUAL SOURCE DRAW BUFFERS"),
        q<IntState>(GL_MAX_ELEMENTS_INDICES, "MAX ELEMENTS INDICES"),
        q<IntState>(GL_MAX_ELEMENTS_VERTICES, "MAX ELEMENTS VERTICES"),
        q<IntState>(GL_MAX_FRAGMENT_ATOMIC_COUNTERS, "MAX FRAGMENT ATOMIC COUNTERS"),
        q<IntState>(GL_MAX_FRAGMENT_SHADER_STORAGE_BLOCKS, "MAX FRAGMENT SHADER STORAGE BLOCKS"),
        q<IntState>(GL_MAX_FRAGMENT_INPUT_COMPONENTS, "MAX FRAGMENT INPUT COMPONENTS"),
        q<IntState>(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, "MAX FRAGMENT UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_FRAGMENT_UNIFORM_VECTORS, "MAX FRAGMENT UNIFORM VECTORS"),
        q<IntState>(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, "MAX FRAGMENT UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_FRAGMENT_UNIFORM_BLOCKS, "MAX FRAGMENT UNIFORM BLOCKS"),
        q<IntState>(GL_MAX_FRAMEBUFFER_WIDTH, "MAX FRAMEBUFFER WIDTH"),
        q<IntState>(GL_MAX_FRAMEBUFFER_HEIGHT, "MAX FRAMEBUFFER HEIGHT"),
        q<IntState>(GL_MAX_FRAMEBUFFER_LAYERS, "MAX FRAMEBUFFER LAYERS"),
        q<IntState>(GL_MAX_FRAMEBUFFER_SAMPLES, "MAX FRAMEBUFFER SAMPLES"),
        q<IntState>(GL_MAX_GEOMETRY_ATOMIC_COUNTERS, "MAX GEOMETRY ATOMIC COUNTERS"),
        q<IntState>(GL_MAX_GEOMETRY_SHADER_STORAGE_BLOCKS, "MAX GEOMETRY SHADER STORAGE BLOCKS"),
        q<IntState>(GL_MAX_GEOMETRY_INPUT_COMPONENTS, "MAX GEOMETRY INPUT COMPONENTS"),
        q<IntState>(GL_MAX_GEOMETRY_OUTPUT_COMPONENTS, "MAX GEOMETRY OUTPUT COMPONENTS"),
        q<IntState>(GL_MAX_GEOMETRY_TEXTURE_IMAGE_UNITS, "MAX GEOMETRY TEXTURE IMAGE UNITS"),
        q<IntState>(GL_MAX_GEOMETRY_UNIFORM_BLOCKS, "MAX GEOMETRY UNIFORM BLOCKS"),
        q<IntState>(GL_MAX_GEOMETRY_UNIFORM_COMPONENTS, "MAX GEOMETRY UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_INTEGER_SAMPLES, "MAX INTEGER SAMPLES"),
        q<IntState>(GL_MIN_MAP_BUFFER_ALIGNMENT, "MIN MAP BUFFER ALIGNMENT"),
        q<IntState>(GL_MAX_LABEL_LENGTH, "MAX LABEL LENGTH"),
        q<IntState>(GL_MAX_PROGRAM_TEXEL_OFFSET, "MAX PROGRAM TEXEL OFFSET"),
        q<IntState>(GL_MIN_PROGRAM_TEXEL_OFFSET, "MIN PROGRAM TEXEL OFFSET"),
        q<IntState>(GL_MAX_RECTANGLE_TEXTURE_SIZE, "MAX RECTANGLE TEXTURE SIZE"),
        q<IntState>(GL_MAX_RENDERBUFFER_SIZE, "MAX RENDERBUFFER SIZE"),
        q<IntState>(GL_MAX_SAMPLE_MASK_WORDS, "MAX SAMPLE MASK WORDS"),
        q<IntState>(GL_MAX_SERVER_WAIT_TIMEOUT, "MAX SERVER WAIT TIMEOUT"),
        q<IntState>(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, "MAX SHADER STORAGE BUFFER BINDINGS"),
        q<IntState>(GL_MAX_TESS_CONTROL_ATOMIC_COUNTERS, "MAX TESS CONTROL ATOMIC COUNTERS"),
        q<IntState>(GL_MAX_TESS_EVALUATION_ATOMIC_COUNTERS, "MAX TESS EVALUATION ATOMIC COUNTERS"),
        q<IntState>(GL_MAX_TESS_CONTROL_SHADER_STORAGE_BLOCKS, "MAX TESS CONTROL SHADER STORAGE BLOCKS"),
        q<IntState>(GL_MAX_TESS_EVALUATION_SHADER_STORAGE_BLOCKS, "MAX TESS EVALUATION SHADER STORAGE BLOCKS"),
        q<IntState>(GL_MAX_TEXTURE_BUFFER_SIZE, "MAX TEXTURE BUFFER SIZE"),
        q<IntState>(GL_MAX_TEXTURE_IMAGE_UNITS, "MAX TEXTURE IMAGE UNITS"),
        q<IntState>(GL_MAX_TEXTURE_LOD_BIAS, "MAX TEXTURE LOD BIAS"),
        q<IntState>(GL_MAX_TEXTURE_SIZE, "MAX TEXTURE SIZE"),
        q<IntState>(GL_MAX_UNIFORM_BUFFER_BINDINGS, "MAX UNIFORM BUFFER BINDINGS"),
        q<IntState>(GL_MAX_UNIFORM_BLOCK_SIZE, "MAX UNIFORM BLOCK SIZE"),
        q<IntState>(GL_MAX_UNIFORM_LOCATIONS, "MAX UNIFORM LOCATIONS"),
        q<IntState>(GL_MAX_VARYING_VECTORS, "MAX VARYING VECTORS"),
        q<IntState>(GL_MAX_VERTEX_ATOMIC_COUNTERS, "MAX VERTEX ATOMIC COUNTERS"),
        q<IntState>(GL_MAX_VERTEX_ATTRIBS, "MAX VERTEX ATTRIBS"),
        q<IntState>(GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS, "MAX VERTEX SHADER STORAGE BLOCKS"),
        q<IntState>(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, "MAX VERTEX TEXTURE IMAGE UNITS"),
        q<IntState>(GL_MAX_VERTEX_UNIFORM_COMPONENTS, "MAX VERTEX UNIFORM COMPONENTS"),
        q<IntState>(GL_MAX_VERTEX_UNIFORM_VECTORS, "MAX VERTEX UNIFORM VECTORS"),
        q<IntState>(GL_MAX_VERTEX_OUTPUT_COMPONENTS, "MAX VERTEX OUTPUT COMPONENTS"),
        q<IntState>(GL_MAX_VERTEX_UNIFORM_BLOCKS, "MAX VERTEX UNIFORM BLOCKS"),
        q<Int2State>(GL_MAX_VIEWPORT_DIMS, "MAX VIEWPORT DIMS"),
        q<IntState>(GL_MAX_VIEWPORTS, "MAX VIEWPORTS"),
        q<IntState>(GL_MINOR_VERSION, "MINOR VERSION"),
        q<IntState>(GL_NUM_COMPRESSED_TEXTURE_FORMATS, "NUM COMPRESSED TEXTURE FORMATS"),
        q<IntState>(GL_NUM_EXTENSIONS, "NUM EXTENSIONS"),
        q<IntState>(GL_NUM_PROGRAM_BINARY_FORMATS, "NUM PROGRAM BINARY FORMATS"),
        q<IntState>(GL_NUM_SHADER_BINARY_FORMATS, "NUM SHADER BINARY FORMATS"),
        q<IntState>(GL_PACK_ALIGNMENT, "PACK ALIGNMENT"),
        q<IntState>(GL_PACK_IMAGE_HEIGHT, "PACK IMAGE HEIGHT"),
        q<BoolState>(GL_PACK_LSB_FIRST, "PACK LSB FIRST"),
        q<IntState>(GL_PACK_ROW_LENGTH, "PACK ROW LENGTH"),
        q<IntState>(GL_PACK_SKIP_IMAGES, "PACK SKIP IMAGES"),
        q<IntState>(GL_PACK_SKIP_PIXELS, "PACK SKIP PIXELS"),
        q<IntState>(GL_PACK_SKIP_ROWS, "PACK SKIP ROWS"),
        q<BoolState>(GL_PACK_SWAP_BYTES, "PACK SWAP BYTES"),
        q<IntState>(GL_PIXEL_PACK_BUFFER_BINDING, "PIXEL PACK BUFFER BINDING"),
        q<IntState>(GL_PIXEL_UNPACK_BUFFER_BINDING, "PIXEL UNPACK BUFFER BINDING"),
        q<IntState>(GL_POINT_FADE_THRESHOLD_SIZE, "POINT FADE THRESHOLD SIZE"),
        q<IntState>(GL_PRIMITIVE_RESTART_INDEX, "PRIMITIVE RESTART INDEX"),
        q<IntState>(GL_PROGRAM_PIPELINE_BINDING, "PROGRAM PIPELINE BINDING"),
        q<BoolState>(GL_PROGRAM_POINT_SIZE, "PROGRAM POINT SIZE"),
        q<IntState>(GL_PROVOKING_VERTEX, "PROVOKING VERTEX"),
        q<IntState>(GL_POINT_SIZE, "POINT SIZE"),
        q<IntState>(GL_POINT_SIZE_GRANULARITY, "POINT SIZE GRANULARITY"),
        q<Float2State>(GL_POINT_SIZE_RANGE, "GL_POINT_SIZE_RANGE"),
        q<IntState>(GL_POLYGON_OFFSET_FACTOR, "POLYGON OFFSET FACTOR"),
        q<IntState>(GL_POLYGON_OFFSET_UNITS, "POLYGON OFFSET UNITS"),
        q<BoolState>(GL_POLYGON_OFFSET_FILL, "POLYGON OFFSET FILL"),
        q<BoolState>(GL_POLYGON_OFFSET_LINE, "POLYGON OFFSET LINE"),
        q<BoolState>(GL_POLYGON_OFFSET_POINT, "POLYGON OFFSET POINT"),
        q<BoolState>(GL_POLYGON_SMOOTH, "POLYGON SMOOTH"),
        q<IntState>(GL_POLYGON_SMOOTH_HINT, "POLYGON SMOOTH HINT"),
        q<IntState>(GL_READ_BUFFER, "READ BUFFER"),
        q<IntState>(GL_RENDERBUFFER_BINDING, "RENDERBUFFER BINDING"),
        q<IntState>(GL_SAMPLE_BUFFERS, "SAMPLE BUFFERS"),
        q<FloatState>(GL_SAMPLE_COVERAGE_VALUE, "SAMPLE COVERAGE VALUE"),
        q<BoolState>(GL_SAMPLE_COVERAGE_INVERT, "SAMPLE COVERAGE INVERT"),
        q<IntState>(GL_SAMPLER_BINDING, "SAMPLER BINDING"),
        q<IntState>(GL_SAMPLES, "SAMPLES"),
        q<Int4State>(GL_SCISSOR_BOX, "SCISSOR BOX"),
        q<BoolState>(GL_SCISSOR_TEST, "SCISSOR TEST"),
        q<BoolState>(GL_SHADER_COMPILER, "SHADER COMPILER"),
        q<IntState>(GL_SHADER_COMPILER, "SHADER COMPILER"),
        q<IntState>(GL_SHADER_STORAGE_BUFFER_BINDING, "SHADER STORAGE BUFFER BINDING"),
        q<IntState>(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, "SHADER STORAGE BUFFER OFFSET ALIGNMENT"),
        q<Float2State>(GL_SMOOTH_LINE_WIDTH_RANGE, "GL_SMOOTH_LINE_WIDTH_RANGE"),
        q<IntState>(GL_SMOOTH_LINE_WIDTH_GRANULARITY, "SMOOTH LINE WIDTH GRANULARITY"),
        q<IntState>(GL_STENCIL_BACK_FAIL, "STENCIL BACK FAIL"),
        q<IntState>(GL_STENCIL_BACK_FUNC, "STENCIL BACK FUNC"),
        q<IntState>(GL_STENCIL_BACK_PASS_DEPTH_FAIL, "STENCIL BACK PASS DEPTH FAIL"),
        q<IntState>(GL_STENCIL_BACK_PASS_DEPTH_PASS, "STENCIL BACK PASS DEPTH PASS"),
        q<IntState>(GL_STENCIL_BACK_REF, "STENCIL BACK REF"),
        q<IntState>(GL_STENCIL_BACK_VALUE_MASK, "STENCIL BACK VALUE MASK"),
        q<IntState>(GL_STENCIL_BACK_WRITEMASK, "STENCIL BACK WRITEMASK"),
        q<IntState>(GL_STENCIL_CLEAR_VALUE, "STENCIL CLEAR VALUE"),
        q<IntState>(GL_STENCIL_FAIL, "STENCIL FAIL"),
        q<IntState>(GL_STENCIL_FUNC, "STENCIL FUNC"),
        q<IntState>(GL_STENCIL_PASS_DEPTH_FAIL, "STENCIL PASS DEPTH FAIL"),
        q<IntState>(GL_STENCIL_PASS_DEPTH_PASS, "STENCIL PASS DEPTH PASS"),
        q<IntState>(GL_STENCIL_REF, "STENCIL REF"),
        q<BoolState>(GL_STENCIL_TEST, "STENCIL TEST"),
        q<IntState>(GL_STENCIL_VALUE_MASK, "STENCIL VALUE MASK"),
        q<IntState>(GL_STENCIL_WRITEMASK, "STENCIL WRITEMASK"),
        q<BoolState>(GL_STEREO, "STEREO"),
        q<IntState>(GL_SUBPIXEL_BITS, "SUBPIXEL BITS"),
        q<IntState>(GL_TEXTURE_BINDING_1D, "TEXTURE BINDING 1D"),
        q<IntState>(GL_TEXTURE_BINDING_1D_ARRAY, "TEXTURE BINDING 1D ARRAY"),
        q<IntState>(GL_TEXTURE_BINDING_2D, "TEXTURE BINDING 2D"),
        q<IntState>(GL_TEXTURE_BINDING_2D_ARRAY, "TEXTURE BINDING 2D ARRAY"),
        q<IntState>(GL_TEXTURE_BINDING_2D_MULTISAMPLE, "TEXTURE BINDING 2D MULTISAMPLE"),
        q<IntState>(GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, "TEXTURE BINDING 2D MULTISAMPLE ARRAY"),
        q<IntState>(GL_TEXTURE_BINDING_3D, "TEXTURE BINDING 3D"),
        q<IntState>(GL_TEXTURE_BINDING_BUFFER, "TEXTURE BINDING BUFFER"),
        q<IntState>(GL_TEXTURE_BINDING_CUBE_MAP, "TEXTURE BINDING CUBE MAP"),
        q<IntState>(GL_TEXTURE_BINDING_RECTANGLE, "TEXTURE BINDING RECTANGLE"),
        q<IntState>(GL_TEXTURE_COMPRESSION_HINT, "TEXTURE COMPRESSION HINT"),
        q<IntState>(GL_TEXTURE_BINDING_BUFFER, "TEXTURE BINDING BUFFER"),
        q<IntState>(GL_TEXTURE_BUFFER_OFFSET_ALIGNMENT, "TEXTURE BUFFER OFFSET ALIGNMENT"),
        q<IntState>(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, "TRANSFORM FEEDBACK BUFFER BINDING"),
        q<IntState>(GL_UNIFORM_BUFFER_BINDING, "UNIFORM BUFFER BINDING"),
        q<IntState>(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, "UNIFORM BUFFER OFFSET ALIGNMENT"),
        q<IntState>(GL_UNPACK_ALIGNMENT, "UNPACK ALIGNMENT"),
        q<IntState>(GL_UNPACK_IMAGE_HEIGHT, "UNPACK IMAGE HEIGHT"),
        q<BoolState>(GL_UNPACK_LSB_FIRST, "UNPACK LSB FIRST"),
        q<IntState>(GL_UNPACK_ROW_LENGTH, "UNPACK ROW LENGTH"),
        q<IntState>(GL_UNPACK_SKIP_IMAGES, "UNPACK SKIP IMAGES"),
        q<IntState>(GL_UNPACK_SKIP_PIXELS, "UNPACK SKIP PIXELS"),
        q<IntState>(GL_UNPACK_SKIP_ROWS, "UNPACK SKIP ROWS"),
        q<BoolState>(GL_UNPACK_SWAP_BYTES, "UNPACK SWAP BYTES"),
        q<IntState>(GL_VERTEX_ARRAY_BINDING, "VERTEX ARRAY BINDING"),
        q<IntState>(GL_MAX_VERTEX_ATTRIB_RELATIVE_OFFSET, "MAX VERTEX ATTRIB RELATIVE OFFSET"),
        q<IntState>(GL_MAX_VERTEX_ATTRIB_BINDINGS, "MAX VERTEX ATTRIB BINDINGS"),
        q<Int4State>(GL_VIEWPORT, "VIEWPORT"),
        q<Float2State>(GL_VIEWPORT_BOUNDS_RANGE, "VIEWPORT BOUNDS RANGE"),
        q<IntState>(GL_VIEWPORT_INDEX_PROVOKING_VERTEX, "VIEWPORT INDEX PROVOKING VERTEX"),
        q<IntState>(GL_VIEWPORT_SUBPIXEL_BITS, "VIEWPORT SUBPIXEL BITS"),
        q<IntState>(GL_MAX_ELEMENT_INDEX, "MAX ELEMENT INDEX"),
    };
    return list;
}

// Binding these references runs both builders during static initialisation, so the vectors are not
// first allocated in the middle of a dump. Nothing is copied.
const auto& g_textureListAtStartup = buildTextureList();
const auto& g_contextListAtStartup = buildContextList();

// The result of one query, sized by its kind without heap use: Float4State gives four GLfloat.
// Check error before using values; after a failed call they keep the zeros set here, which look
// like a real 0.
template <typename Kind> struct Reading
{
    std::array<typename Kind::Value, Kind::count> values {};
    GLenum error = GL_NO_ERROR;
};

// One glGet call and one glGetError.
template <typename Kind> Reading<Kind> read(const Kind& entry)
{
    Reading<Kind> r;
    using Value = typename Kind::Value;
    // This kind is tested first because its Value is GLint too: the glGetIntegerv branch would
    // otherwise take it and ask for a context state. The branches need if constexpr, since
    // values.data() has a different pointer type for each Value and the calls not chosen would
    // fail to compile. The last branch serves GLfloat, so a new value type needs its own.
    if constexpr (std::is_same_v<Kind, TextureLevelState>)
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, entry.pname, r.values.data());
    else if constexpr (std::is_same_v<Value, GLboolean>)
        glGetBooleanv(entry.pname, r.values.data());
    else if constexpr (std::is_same_v<Value, GLint>)
        glGetIntegerv(entry.pname, r.values.data());
    else
        glGetFloatv(entry.pname, r.values.data());
    // glGetError returns a stored flag and clears it. The flag belongs to this query only if none
    // was pending on entry, so earlier GL code should have collected its own errors. Reading it
    // after each query keeps a failure from showing up at the next entry.
    r.error = glGetError();
    return r;
}

// GLboolean is an unsigned char, which a stream would write as a raw character; widened, GL_TRUE
// prints as the digit 1.
void printValue(std::ostream& out, GLboolean v)
{
    out << unsigned(v);
}
// Enum states arrive here as plain integers, so a depth function of GL_LESS shows as 513 and not
// by name.
void printValue(std::ostream& out, GLint v)
{
    out << v;
}
void printValue(std::ostream& out, GLfloat v)
{
    // Gives six decimals whatever precision the stream carries: 1 prints as 1.000000. The longest
    // finite value, -FLT_MAX, takes a sign, 39 digits, a point and six decimals, 47 characters,
    // which fits with the terminator.
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(v));
    out << text;
}

// Any nonzero byte counts as true. The type itself is not hashed: GL_TRUE and the integer 1 both
// give 1, and only the place in the list sets entries apart.
uint64_t valueHash(GLboolean v)
{
    return v ? 1 : 0;
}
// Widening keeps the sign: 5 stays 5, and -1 becomes 64 one bits, the same value hashGlState folds
// for a failed query.
uint64_t valueHash(GLint v)
{
    return uint64_t(int64_t(v));
}
// Hashes the bit pattern, so 1.0f gives 0x3f800000 and a change too small for the printed six
// decimals still counts. Zero is handled first because -0.0f equals 0.0f yet has the pattern
// 0x80000000.
uint64_t valueHash(GLfloat v)
{
    if (v == 0.0f)
        return 0; // +0 and -0 alike
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// boost::hash_combine in its 64-bit form.
void combine(uint64_t& seed, uint64_t h)
{
    // The unsigned arithmetic wraps by design. m is odd, so multiplying by it loses nothing, and
    // the shift-xor can be undone as well: for a given seed, two different h always leave two
    // different seeds.
    constexpr uint64_t m = 0xc6a4a7935bd1e995ull;
    uint64_t k = h * m;
    // A multiply carries only towards higher bits; this brings the top 17 bits (64 - 47) down
    // before the second multiply spreads them again.
    k ^= k >> 47;
    k *= m;
    seed ^= k;
    // Multiplying after the xor makes the order of folding count: 1 then 0 gives another seed than
    // 0 then 1.
    seed *= m;
    // Without the added constant, folding 0 into seed 0 would leave 0, and leading zero values
    // would go uncounted. With it, that fold gives 0xe6546b64.
    seed += 0xe6546b64ull;
}

} // namespace

const std::vector<GlStateQuery>& textureStateList()
{
    // Calls the builder and not the startup reference, which may still be unbound when another
    // translation unit's initialiser calls here.
    return buildTextureList();
}

const std::vector<GlStateQuery>& contextStateList()
{
    return buildContextList();
}

void printGlState(std::ostream& out, const GlStateQuery& query)
{
    // The lambda is compiled once for each kind, so entry has its exact type and the right read,
    // loop length and printValue follow from it. A viewport of 800 by 600 at the origin prints as
    // VIEWPORT: 0, 0, 800, 600 after the tab.
    std::visit(
        [&out](const auto& entry) {
            const auto r = read(entry);
            // The label must not be null here; q supplies a literal, a default-constructed entry
            // has none.
            out << "\t" << entry.label << ": ";
            if (r.error != GL_NO_ERROR) {
                // Stands once in place of all the entry's values. The newline still follows, so
                // the output keeps one line for each entry.
                out << "GL ERROR";
            } else {
                for (size_t i = 0; i < r.values.size(); ++i) {
                    if (i > 0)
                        out << ", ";
                    printValue(out, r.values[i]);
                }
            }
            out << "\n";
        },
        query);
}

void hashGlState(uint64_t& seed, const GlStateQuery& query)
{
    std::visit(
        [&seed](const auto& entry) {
            const auto r = read(entry);
            if (r.error != GL_NO_ERROR) {
                // One fold, however many values the kind has: a failed Float4State advances the
                // seed once, a successful one four times. The return leaves only the lambda, so a
                // walk continues with the next entry.
                combine(seed, ~uint64_t(0));
                return;
            }
            // Values enter one by one in GL's order, so exchanging a viewport's width and height
            // changes the hash.
            for (const auto v : r.values)
                combine(seed, valueHash(v));
        },
        query);
}

// Compare results only from the same context and the same list, since object names and driver
// limits are folded along with settable state. A change in exactly one folded value always changes
// the result; several changes together could cancel out. Textures count by their bindings, not
// their sizes or formats. The walk makes two GL calls an entry and consumes pending GL errors.
uint64_t hashContextStates()
{
    uint64_t seed = 0;
    for (const GlStateQuery& query : contextStateList())
        hashGlState(seed, query);
    return seed;
}

} // namespace Qvx::OglUtils
