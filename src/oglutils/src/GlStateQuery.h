#pragma once

// Debugging aids: fixed, ordered lists of GL state queries that describe the current context, printed one line
// an entry or folded into one hash. Every entry reads its live value when visited; the lists hold no values.
#include "oglutils/src/OglInclude.h"

#include <cstdint>
#include <iosfwd>
#include <variant>
#include <vector>

namespace Qvx::OglUtils {

struct GlStateEntry
{
    GLenum pname = 0;
    const char* label = nullptr; // static text
};

// The kind decides the query and the number and type of the values read; Tag only tells kinds of the same
// shape apart.
template <typename V, int N, int Tag = 0> struct GlStateKind : GlStateEntry
{
    using Value = V;
    static constexpr int count = N;
};

using BoolState = GlStateKind<GLboolean, 1>;
using Bool4State = GlStateKind<GLboolean, 4>;
using IntState = GlStateKind<GLint, 1>;
using Int2State = GlStateKind<GLint, 2>;
using Int4State = GlStateKind<GLint, 4>;
using FloatState = GlStateKind<GLfloat, 1>;
using Float2State = GlStateKind<GLfloat, 2>;
using Float4State = GlStateKind<GLfloat, 4>;
// glGetTexLevelParameteriv of level 0 of the texture bound to GL_TEXTURE_2D.
using TextureLevelState = GlStateKind<GLint, 1, 1>;

using GlStateQuery = std::variant<BoolState, Bool4State, IntState, Int2State, Int4State, FloatState, Float2State,
    Float4State, TextureLevelState>;

// The 12 level-0 parameters of the texture bound to GL_TEXTURE_2D on the active unit, and the 208 context
// states and limits. Built before main and never changed, so any thread may read them.
const std::vector<GlStateQuery>& textureStateList();
const std::vector<GlStateQuery>& contextStateList();

// One line: a tab, the label, ": ", the values separated by ", " (or "GL ERROR"), a newline.
void printGlState(std::ostream& out, const GlStateQuery& query);
// Folds the entry's values into the seed (a failed query folds the hash of -1).
void hashGlState(uint64_t& seed, const GlStateQuery& query);
// The context list folded from seed 0, in list order.
uint64_t hashContextStates();

} // namespace Qvx::OglUtils
