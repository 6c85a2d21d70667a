/*
 * Creates vertex and index buffers and connects them to a program's attribute locations for
 * drawing. A layout array, ended by semantic 0, gives sizes and offsets; the binder looks up each
 * semantic in the location table and skips those at -1. Upload first, then build a binder, draw,
 * and let it go out of scope. Layouts, location tables and external vertex buffers are held by
 * pointer and must outlive their users.
 */
#include "oglutils/src/OglMesh.h"

#include <algorithm>

namespace Qvx::OglUtils {

namespace {

const VertexAttributeDesc* findLayoutEnd(const VertexAttributeDesc* layout)
{
    while (layout && layout->semantic != 0)
        ++layout;
    return layout;
}

} // namespace

int64_t layoutStride(const VertexAttributeDesc* layout)
{
    int64_t stride = 0;
    // The furthest attribute end decides, so entry order does not matter: 3 floats at offset 0, 3
    // at 12 and 2 at 24 give 32. A null layout gives 0.
    for (const VertexAttributeDesc* a = layout; a && a->semantic != 0; ++a)
        stride = std::max(stride, a->offset + int64_t(a->components) * 4);
    return stride;
}

VertexBuffer::VertexBuffer(uint32_t vertexCount, const VertexAttributeDesc* layout, int64_t stride)
    : vertexCount_(vertexCount)
    , stride_(stride)
    , layoutBegin_(layout)
    , layoutEnd_(findLayoutEnd(layout))
{
    glGenBuffers(1, &id_);
    // Without a given stride the attributes count as tightly packed, 4 bytes per float.
    if (stride_ == 0)
        for (const VertexAttributeDesc* a = layoutBegin_; a != layoutEnd_; ++a)
            stride_ += int64_t(a->components) * 4;
    for (const VertexAttributeDesc* a = layoutBegin_; a != layoutEnd_; ++a) {
        // Own strides allow separate blocks in one buffer. For 100 vertices, positions with stride
        // 12 at offset 0 need 1200 bytes and UVs with stride 8 at offset 1200 need 2000, so the
        // buffer gets 2000.
        const int64_t size = a->stride != 0 ? a->stride * vertexCount + a->offset : stride_ * vertexCount;
        byteSize_ = std::max(byteSize_, size);
    }
}

VertexBuffer::~VertexBuffer()
{
    if (id_ != 0)
        glDeleteBuffers(1, &id_);
}

void VertexBuffer::upload(const void* data, GLenum usage)
{
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    const unbindBuffer unbind { GL_ARRAY_BUFFER };
    // Null data reserves the storage without filling it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(byteSize_), data, usage);
}

OglVertexAttribBinder::OglVertexAttribBinder(const VertexBuffer& buffer, const Locations& locations)
    : locations_(&locations)
    , buffer_(&buffer)
{
    // Collected before any GL call: if set() throws, the destructor does not run, and nothing may
    // be left enabled.
    for (const VertexAttributeDesc* a = buffer.layoutBegin(); a != buffer.layoutEnd(); ++a)
        enabled_.set(size_t(a->semantic)); // throws std::out_of_range above 13
    enableAttributes();
    // glVertexAttribPointer records the buffer bound at that moment, so this has to precede
    // setPointers.
    glBindBuffer(GL_ARRAY_BUFFER, buffer.id());
    target_ = GL_ARRAY_BUFFER;
    setPointers(buffer.layoutBegin(), buffer.layoutEnd(), buffer.stride());
}

OglVertexAttribBinder::OglVertexAttribBinder(const Locations& locations)
    : locations_(&locations)
{
    // No buffer is bound here; the caller binds one and calls setPointers itself.
    enabled_.set();
    enableAttributes();
}

OglVertexAttribBinder::OglVertexAttribBinder(const Locations& locations, std::initializer_list<int> semantics)
    : locations_(&locations)
{
    for (int s : semantics)
        enabled_.set(size_t(s));
    enableAttributes();
}

OglVertexAttribBinder::~OglVertexAttribBinder()
{
    if (target_ != GLenum(-1))
        glBindBuffer(target_, 0);
    disableAttributes();
}

void OglVertexAttribBinder::setPointers(
    const VertexAttributeDesc* begin, const VertexAttributeDesc* end, int64_t defaultStride)
{
    for (const VertexAttributeDesc* a = begin; a != end && a->semantic != 0; ++a) {
        const size_t s = size_t(a->semantic);
        // Only attributes this binder enabled are pointed, and only where the program has a
        // location.
        if (s >= size_t(kVertexAttributeSlots) || !enabled_.test(s) || (*locations_)[s] == -1)
            continue;
        const int64_t stride = a->stride != 0 ? a->stride : defaultStride;
        glVertexAttribPointer(GLuint((*locations_)[s]), a->components, GL_FLOAT, GL_FALSE, GLsizei(stride),
            reinterpret_cast<const void*>(static_cast<uintptr_t>(a->offset)));
    }
}

void OglVertexAttribBinder::enableAttributes()
{
    // Starts at 1 because semantic 0 is the layout terminator, not an attribute.
    for (size_t s = 1; s < size_t(kVertexAttributeSlots); ++s)
        if (enabled_.test(s) && (*locations_)[s] != -1)
            glEnableVertexAttribArray(GLuint((*locations_)[s]));
}

void OglVertexAttribBinder::disableAttributes()
{
    for (size_t s = 1; s < size_t(kVertexAttributeSlots); ++s)
        if (enabled_.test(s) && (*locations_)[s] != -1)
            glDisableVertexAttribArray(GLuint((*locations_)[s]));
}

void OglVertexAttribBinder::drawArrays(GLenum mode) const
{
    // A binder built without a buffer has no vertex count and draws nothing here; use the overload
    // with a range.
    glDrawArrays(mode, 0, buffer_ ? GLsizei(buffer_->vertexCount()) : 0);
}

void OglVertexAttribBinder::drawArrays(GLenum mode, GLint first, GLsizei count) const
{
    glDrawArrays(mode, first, count);
}

OglMesh::OglMesh(uint32_t vertexCount, const VertexAttributeDesc* layout, int64_t stride, uint32_t indexCount)
    : ownsVertexBuffer_(true)
    , vertexBuffer_(std::make_unique<VertexBuffer>(vertexCount, layout, stride))
    , vertices_(vertexBuffer_.get())
    , indexCount_(indexCount)
{
    glGenBuffers(1, &indexBuffer_);
}

OglMesh::OglMesh(const VertexBuffer* external, uint32_t indexCount)
    : ownsVertexBuffer_(false)
    , vertices_(external)
    , indexCount_(indexCount)
{
    glGenBuffers(1, &indexBuffer_);
}

OglMesh::~OglMesh()
{
    if (indexBuffer_ != 0)
        glDeleteBuffers(1, &indexBuffer_);
    // The own vertex buffer deletes its name itself; an external one is left alone.
}

void OglMesh::upload(const uint32_t* indices, const void* vertices, GLenum usage)
{
    if (ownsVertexBuffer_)
        vertexBuffer_->upload(vertices, usage);
    uploadIndices(indices, usage);
}

void OglMesh::uploadIndices(const uint32_t* indices, GLenum usage)
{
    // The element buffer binding belongs to the bound vertex array and the guard resets it to 0,
    // so upload before building a Binder, not while one is in use.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const unbindBuffer unbind { GL_ELEMENT_ARRAY_BUFFER };
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount_) * 4, indices, usage);
}

void OglMesh::drawElements(GLenum mode) const
{
    glDrawElements(mode, GLsizei(indexCount_), GL_UNSIGNED_INT, nullptr);
}

void OglMesh::drawElements(GLenum mode, uint32_t firstIndex, uint32_t count) const
{
    // With a bound index buffer the pointer argument is a byte offset: first index 6 becomes 24.
    glDrawElements(
        mode, GLsizei(count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * 4));
}

OglMesh::Binder::Binder(const OglMesh& mesh, const OglVertexAttribBinder::Locations& locations)
    : attributes_(mesh.vertices(), locations)
    , mesh_(&mesh)
    , indexTarget_(GL_ELEMENT_ARRAY_BUFFER)
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer());
}

OglMesh::Binder::~Binder()
{
    // Runs before attributes_ is destroyed, so the index buffer is unbound first and the vertex
    // attributes are disabled after it.
    if (indexTarget_ != GLenum(-1))
        glBindBuffer(indexTarget_, 0);
}

} // namespace Qvx::OglUtils
