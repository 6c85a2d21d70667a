#pragma once

// The fragment programs with which a brush action's blend nodes combine, tile by tile, the layer content
// below the action (source 0, the destination), the action's stamps (source 1) and its selection (source 2,
// red), optionally limited by a stencil projected onto the surface: one program for the normal channel,
// which combines normals, one for every other channel, which blends straight colour, and the colourise
// variant of the latter, which lays one colour with the stamps' red as coverage. Each is assembled from
// define pieces in a fixed order over the shared tile shader library, so that equal features give equal
// texts and one cached program.

#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

// What decides the defines of a brush blend program.
struct EngineBrushBlendProgramKey
{
    bool destination = false; // source 0 present
    bool source = false; // source 1 present
    bool mask = false; // source 2 present
    bool stencilAtBlend = false; // the stencil limits the blend (the vertex stage then gives "vuvdst")
    bool stencilPositions = false; // the stencil is projected through a texture of surface positions
    bool projection = false; // normal program: a projection paint action (source normals are signed)
    uint32_t sourceComponents = 4; // colour program: components of the source colour's format
    uint32_t outputComponents = 4; // colour program: components of the output format
};

namespace BrushBlendText {

// The define line of the present sources, as every tile program spells it.
const char* sourceDefines(const EngineBrushBlendProgramKey& key);
// The six pieces of the normal program: header, stencil, stencil positions, sources, RGA normals, body.
std::vector<std::string> normalFragmentPieces(const EngineBrushBlendProgramKey& key);
// The nine pieces of the colour program: header, stencil, stencil positions, premultiplied source, RG
// source, sources, one-component output, two-component output, body.
std::vector<std::string> colourFragmentPieces(const EngineBrushBlendProgramKey& key);
// The eight pieces of the colourise program (the colour program's body laying `ucolor` with the stamps' red
// as coverage): header, stencil, stencil positions, alpha-only source, sources, one-component output,
// two-component output, body.
std::vector<std::string> colorizeFragmentPieces(const EngineBrushBlendProgramKey& key);
const std::string& normalBody();
const std::string& colourBody();

} // namespace BrushBlendText

} // namespace Qvx::PaintEngine
