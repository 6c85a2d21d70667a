/*
 * Keeps an intrusive least-recently-used list, gives access to sparse textures through the GL
 * driver, and builds and tears down the state the pool shares. The list owns no hooks: it links
 * and unlinks nodes that live elsewhere, around a sentinel that closes the circle. Destruction
 * deletes GL textures by name, so the owner thread needs its context current then.
 */
#include "svt/src/SVTSharedState.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglStreamBuffer.h"
#include "oglutils/src/OglTexture.h"
#include "svt/src/SVTCompressionJob.h"

namespace Qvx::SVT {

void SVTHookList::touch(SVTListHook& hook)
{
    // Keeps the circle whole when the hook is already linked; on an unlinked hook it does nothing.
    hook.unlink();
    hook.prev = head_.prev;
    hook.next = &head_;
    head_.prev->next = &hook;
    head_.prev = &hook;
}

std::size_t SVTHookList::size() const
{
    // Counted by walking the links, so the cost grows with the list.
    std::size_t count = 0;
    for (const SVTListHook* h = head_.next; h != &head_; h = h->next)
        ++count;
    return count;
}

void SVTHookList::clear()
{
    SVTListHook* h = head_.next;
    while (h != &head_) {
        // Saved now, because the walk needs this link after it is nulled.
        SVTListHook* next = h->next;
        // With null links, a later unlink() of a surviving hook returns at once instead of writing
        // through neighbours that may be gone.
        h->next = h->prev = nullptr;
        h = next;
    }
    head_.next = head_.prev = &head_;
}

SVTSparseBackend SVTSparseBackend::driver()
{
    SVTSparseBackend backend;
    backend.pageSize = &OglUtils::sparsePageSize;
    backend.createStorage = [](const OglUtils::OglTextureDesc& desc) {
        GLuint name = OglUtils::createTexture(GL_TEXTURE_2D);
        OglUtils::setTextureData(name, desc);
        return name;
    };
    backend.commit
        = [](GLuint texture, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height, bool commit) {
              glBindTexture(GL_TEXTURE_2D, texture);
              glTexPageCommitmentARB(GL_TEXTURE_2D, level, x, y, 0, width, height, 1, commit ? GL_TRUE : GL_FALSE);
              glBindTexture(GL_TEXTURE_2D, 0);
              return glGetError() == GL_NO_ERROR;
          };
    return backend;
}

SVTSharedState::SVTSharedState(
    SVTUploadRing* uploadRing_, SVTReadbackRing* readbackRing_, SVTPostQueues* postQueues_, SVTDiskCache* diskCache_)
    // From the context's extension list: GLEW resolves the commitment entry points on drivers without them.
    : hardwareSparse(OglUtils::glCapabilities().sparseTexture)
    , uploadRing(uploadRing_)
    , readbackRing(readbackRing_)
    , postQueues(postQueues_)
    , diskCache(diskCache_)
    , compressionJob(std::make_unique<SVTCompressionJob>())
    , sparse(SVTSparseBackend::driver())
{
    if (OglUtils::hasCurrentContext())
        vertexStream = std::make_unique<OglUtils::OglStreamBuffer>(GL_ARRAY_BUFFER, kVertexStreamBytes);
}

SVTSharedState::~SVTSharedState()
{
    for (SVTGlTextureRecord* record : { &visibilityPacked, &visibilityLayout, &visibilityBits }) {
        if (record->name != 0)
            glDeleteTextures(1, &record->name);
        *record = {};
    }
    vertexStream.reset();
    compressionJob.reset();
    lruList.clear();
}

} // namespace Qvx::SVT
