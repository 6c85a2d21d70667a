#pragma once

// Edits on the sources of a tool or source that is not part of the document yet (plain setters, no undo
// command): leaving a tool one source fit for a single grey channel, and pointing the mesh-map inputs of a
// procedural source at the maps of a texture set; and the question whether a tool feeds a procedural input
// with a mesh map. GUI thread only; a graph's description is read under its resource's read lock.

#include "data/src/Object.h"

namespace Qvx {

// Keeps the basecolor source, else the last diffuse one, else the first: a procedural keeps its first output, a
// uniform colour becomes its luma. False when the tool has no source; true when it has no source member.
// Lets failures through.
bool reduceToSingleSource(const Object& tool);
// Feeds each mesh-map input of the procedural source with the texture set's map, walking the input sources up
// to the first that has no input. Binds nothing when the graph resource is not found. Logs failures.
void bindMeshMapInputs(const Object& source, const Object& material);
// A procedural source of the tool has a mesh-map input fed by a bitmap. Logs failures and answers false.
bool usesMeshMapInput(const Object& tool);

} // namespace Qvx
