#include "engines/collision/src/MeshInterface.h"

namespace Opcode {

bool MeshInterface::isValid() const
{
    if (triangleCount_ == 0 || vertexCount_ == 0 || !triangles_ || !vertices_)
        return false;
    // An index past the vertices would make every query read outside the array.
    for (std::uint32_t i = 0; i < triangleCount_; ++i) {
        const IndexedTriangle& t = triangles_[i];
        if (t.v[0] >= vertexCount_ || t.v[1] >= vertexCount_ || t.v[2] >= vertexCount_)
            return false;
    }
    return true;
}

} // namespace Opcode
