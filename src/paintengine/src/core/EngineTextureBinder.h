#pragma once

#include "oglutils/src/OglInclude.h"

namespace Qvx::PaintEngine {

// A texture binding for calls that work with and without direct state access: with it only the name is
// remembered; without it the unit is made active and the texture bound, and unbound again at the end.
class EngineTextureBinder
{
public:
    EngineTextureBinder(GLenum target, GLint unit, GLuint name);
    ~EngineTextureBinder();
    EngineTextureBinder(const EngineTextureBinder&) = delete;
    EngineTextureBinder& operator=(const EngineTextureBinder&) = delete;

    void generateMipmap() const;

private:
    GLenum target_;
    GLint unit_;
    GLint name_; // -1: bound through the unit
};

} // namespace Qvx::PaintEngine
