#pragma once

// The GLSL prologue that begins every program of the GPU bakers, and the building of those programs. Programs
// are kept by one process-wide builder, one program cache per GL context (dropped when its context goes), so a
// program asked for twice is compiled once. Call everything on a thread with a GL context current; the
// builder's table of caches is guarded by its own lock.

#include "baking/src/AttributeSlot.h"

#include <QByteArray>

namespace Qvx::Baking {

// "#version 330", "#define QVX_SL_330 1 " and the macros of inputs, outputs and sampling of each stage.
const QByteArray& vertexPrologue();
const QByteArray& fragmentPrologue();

// A program name for two complete sources (each beginning with its prologue); 0 when a stage does not compile
// or the program does not link (the builder logs why).
unsigned int createProgram(const QByteArray& vertexSource, const QByteArray& fragmentSource);
// Programs stay with the builder; callers hand theirs back after glUseProgram(0).
void releaseProgram(unsigned int program);
// One triangle whose vertex stage covers the viewport (the full-viewport corner of the prologue).
void drawFullScreenTriangle(unsigned int program);

// The fixed input location of a mesh slot in every mesh-drawing vertex stage: the slot number for Position,
// Normal, Tangent, Binormal and Color, 5 for every UV slot. The program is not consulted.
unsigned int attributeLocation(unsigned int program, AttributeSlot slot);
// The link status of a program; a failed link logs its info log as a warning from "OpenGL".
bool checkProgramLinked(unsigned int program);
// The compile status of a shader; a non-empty info log (warnings too) is logged as a warning from "OpenGL".
bool checkShaderCompiled(unsigned int shader);

// The vertex inputs of the stages that draw meshes in UV space: `in_position` (the UV coordinates) at location 0,
// `in_normal`, `in_tangent` and `in_bitangent` at 1, 2 and 3; the other branch declares them without locations.
const QByteArray& meshVertexInputs();

// GLSL `safe_normalize`(v): v / length(v) above a length of 1e-5, else the zero vector.
const char* safeNormalizeFunction();

// The vertex stage of the full-viewport passes: `texCoord` = corner * "uv_size", `position` = corner.
const QByteArray& fullViewportVertexSource();

} // namespace Qvx::Baking
