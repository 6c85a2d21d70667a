#pragma once

// What every GPU bake pass shares: its framebuffer format (RGBA 32-bit float, no depth or stencil), the upload
// of an image surface as a texture, the read-back of a framebuffer into a surface, crops and sampler binding.
// Everything runs on the bake's thread with its GL context current.

#include "baking/src/BakeUtilities.h"
#include "baking/src/SharedTexture.h"

#include <QRect>

class QOpenGLFramebufferObject;
class QOpenGLFramebufferObjectFormat;

namespace Qvx::Baking {

// The output map of a GPU bake, all (0, 0, 0, 0): RGBA 32-bit float, linear, rows packed and aligned to 64 bytes.
SurfacePtr newBakeOutput(const QSize& size);
// No attachment, GL_TEXTURE_2D, GL_RGBA32F.
QOpenGLFramebufferObjectFormat bakeFramebufferFormat();

// A mipmapped texture of the surface whose top row is the surface's first row; waits for the upload.
SharedTexture uploadTexture(const Surfaces::Surface& surface);
// Reads the framebuffer's colour into the surface's pixels from row 0 (the smallest t) up. The surface needs
// packed top-down rows; another layout, or a pixel format without a read-back, reads nothing and gives false.
bool readFramebuffer(QOpenGLFramebufferObject& framebuffer, Surfaces::Surface& surface);
// The same, then turns the surface (as a view) so that its first row is the framebuffer's top row.
bool readFramebufferTurned(QOpenGLFramebufferObject& framebuffer, Surfaces::Surface& surface);
// A packed copy of the part of the surface inside the rectangle (cut to the surface; an invalid rectangle is
// the whole surface).
SurfacePtr cropSurface(const Surfaces::Surface& surface, const QRect& rectangle);
// Texture on unit `unit` with the filter and clamp to edge, and the named sampler uniform set to the unit.
void bindSampler(unsigned int program, int unit, unsigned int texture, const char* samplerName, int filter);

} // namespace Qvx::Baking
