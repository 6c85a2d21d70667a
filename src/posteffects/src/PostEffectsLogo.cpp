/*
 * Draws a logo centred along the bottom of the current framebuffer, blended over what is there.
 * The texture is uploaded by the first draw and kept until release, so both calls need its GL
 * context to be current. If the upload fails, the id stays zero and the next draw tries again.
 */
#include "posteffects/src/PostEffectsLogo.h"

#include "image/src/QImageConversion.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/RenderableEntity.h"

#include <QImage>

static void initPostEffectsResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace.
    Q_INIT_RESOURCE(posteffects);
}

namespace Qvx {

void PostEffectsLogo::release()
{
    if (texture_.id)
        glDeleteTextures(1, &texture_.id);
    // Resetting the handle keeps a second release from deleting the id again and makes the next
    // draw upload anew.
    texture_ = OglUtils::OglTexture();
}

void PostEffectsLogo::draw(OglUtils::OglContextData& gl, float opacity)
{
    if (!texture_.id) {
        initPostEffectsResources();
        const QImage image(QStringLiteral(":/posteffects/images/logo_yebis_viewport.png"));
        // QImage stores its top row first while GL places the first row at the bottom, hence the
        // flip.
        texture_ = Image::textureFromSurface(Image::surfaceFromQImage(image), Image::TFS_Flip);
        if (!texture_.id)
            return; // the upload logged why
    }
    K7Renderer::initRendererResources();
    const OglUtils::OglProgram* program = K7Renderer::loadRenderableProgram(QStringLiteral("splat"), gl);
    if (!program)
        return; // the loader logged why

    const int framebufferWidth = gl.framebuffer.size().first;
    const int width = int(texture_.desc.width);
    const int height = int(texture_.desc.height);
    OglUtils::OglStates states;
    states.set(OglUtils::OglStates::Blend, true);
    states.setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A framebuffer 1920 wide and a logo 400 wide give x = 960 - 200 = 760, and y = 0 is the
    // bottom edge in GL. A logo wider than the framebuffer gets a negative x and is cut at both
    // sides.
    states.viewport = { { framebufferWidth / 2 - width / 2, 0, width, height } };
    gl.setStates(states);

    OglUtils::OglProgram::Binder binder(*program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_.id);
    OglUtils::setInt(binder.uniform("tex"), 0);
    const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    OglUtils::setMat4(binder.uniform("transform"), identity);
    OglUtils::setInt(binder.uniform("combineMode"), 1);
    const float color[4] = { 1.f, 1.f, 1.f, opacity };
    OglUtils::setVec4(binder.uniform("color"), color);
    OglUtils::setInt(binder.uniform("isTextureView"), 0);
    OglUtils::setInt(binder.uniform("convert_to_srgb_opt"), 0);
    OglUtils::setInt(binder.uniform("dither"), 1);
    {
        // The block ends the mesh binding while the program is still bound.
        OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), program->attributeLocations());
        quad.drawElements(GL_TRIANGLES);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace Qvx
