/*
 * Builds a quad mesh on first request and hands the same one to later callers until it is released
 * or forgotten. Making the holder also registers the cleanup with the manager, while the mesh
 * inside it can come and go separately.
 */
#include "oglutils/src/ScreenQuad.h"

#include "oglutils/src/OglMesh.h"
#include "oglutils/src/QGLManager_.h"

#include <memory>

namespace Qvx::OGLHelpers {

namespace {

struct QuadHolder
{
    std::unique_ptr<OglUtils::OglMesh> mesh;
};

QuadHolder* g_holder = nullptr;

void releaseQuad()
{
    delete g_holder; // the mesh goes with it, in the manager's context
    g_holder = nullptr;
}

// Uv0 starts at byte 12, after the three 4-byte position floats.
const OglUtils::VertexAttributeDesc kLayout[] = {
    { OglUtils::Position, 3, 0, 0 },
    { OglUtils::Uv0, 2, 12, 0 },
    { 0, 0, 0, 0 },
};

} // namespace

OglUtils::OglMesh* screenQuad()
{
    if (!g_holder) {
        g_holder = std::make_unique<QuadHolder>().release();
        if (QGLManager_* manager = QGLManager_::instance())
            manager->addCleanupFunction(&releaseQuad);
    }
    if (!g_holder->mesh) {
        static const float vertices[] = {
            -1, -1, 0, 0, 0, //
            1, -1, 0, 1, 0, //
            1, 1, 0, 1, 1, //
            -1, 1, 0, 0, 1, //
        };
        static const uint32_t indices[] = { 0, 1, 2, 0, 2, 3 };
        g_holder->mesh = std::make_unique<OglUtils::OglMesh>(4, kLayout, 0, 6);
        g_holder->mesh->upload(indices, vertices, GL_STATIC_DRAW);
    }
    return g_holder->mesh.get();
}

void releaseScreenQuad()
{
    // The holder stays, so the next screenQuad() makes only a new mesh and does not register
    // releaseQuad a second time.
    if (g_holder)
        g_holder->mesh.reset();
}

void forgetScreenQuad()
{
    if (g_holder)
        static_cast<void>(g_holder->mesh.release()); // deleting it here would delete this context's names
}

} // namespace Qvx::OGLHelpers
