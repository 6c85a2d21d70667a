#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgram.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace Qvx::OglUtils {

// One entry of a vertex layout; a layout ends at semantic 0. All attribute data is float.
struct VertexAttributeDesc
{
    int semantic = 0; // VertexAttribute 1..13
    int components = 0;
    int64_t offset = 0;
    int64_t stride = 0; // 0: the buffer's common stride
};

// The smallest stride an interleaved layout needs.
int64_t layoutStride(const VertexAttributeDesc* layout);

// A GL array buffer described by a layout it does not own.
class VertexBuffer
{
public:
    VertexBuffer(uint32_t vertexCount, const VertexAttributeDesc* layout, int64_t stride = 0);
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    void upload(const void* data, GLenum usage);

    GLuint id() const { return id_; }
    uint32_t vertexCount() const { return vertexCount_; }
    int64_t stride() const { return stride_; }
    int64_t byteSize() const { return byteSize_; }
    const VertexAttributeDesc* layoutBegin() const { return layoutBegin_; }
    const VertexAttributeDesc* layoutEnd() const { return layoutEnd_; }

private:
    GLuint id_ = 0;
    uint32_t vertexCount_ = 0;
    int64_t stride_ = 0;
    int64_t byteSize_ = 0;
    const VertexAttributeDesc* layoutBegin_ = nullptr;
    const VertexAttributeDesc* layoutEnd_ = nullptr;
};
using OglVertexBuffer = VertexBuffer;

// Enables the attributes a program uses and points them into a buffer; the destructor unbinds the array
// buffer and disables exactly what it enabled, also during unwinding. A layout semantic above 13 throws
// std::out_of_range.
class OglVertexAttribBinder
{
public:
    using Locations = std::array<GLint, kVertexAttributeSlots>;

    OglVertexAttribBinder(const VertexBuffer& buffer, const Locations& locations);
    explicit OglVertexAttribBinder(const Locations& locations);
    OglVertexAttribBinder(const Locations& locations, std::initializer_list<int> semantics);
    ~OglVertexAttribBinder();
    OglVertexAttribBinder(const OglVertexAttribBinder&) = delete;
    OglVertexAttribBinder& operator=(const OglVertexAttribBinder&) = delete;

    void setPointers(const VertexAttributeDesc* begin, const VertexAttributeDesc* end, int64_t defaultStride);
    void enableAttributes();
    void disableAttributes();

    void drawArrays(GLenum mode) const;
    void drawArrays(GLenum mode, GLint first, GLsizei count) const;
    void drawAllVertices(GLenum mode) const { drawArrays(mode); }

private:
    const Locations* locations_;
    std::bitset<kVertexAttributeSlots> enabled_;
    const VertexBuffer* buffer_ = nullptr;
    GLenum target_ = GLenum(-1);
};

// A vertex buffer (its own or one owned elsewhere) with a buffer of 32-bit indices.
class OglMesh
{
public:
    class Binder;

    OglMesh(uint32_t vertexCount, const VertexAttributeDesc* layout, int64_t stride, uint32_t indexCount);
    OglMesh(const VertexBuffer* external, uint32_t indexCount);
    ~OglMesh();
    OglMesh(const OglMesh&) = delete;
    OglMesh& operator=(const OglMesh&) = delete;

    // With an external vertex buffer the vertex data is ignored.
    void upload(const uint32_t* indices, const void* vertices, GLenum usage);
    void uploadIndices(const uint32_t* indices, GLenum usage);

    // The mesh must be bound.
    void drawElements(GLenum mode) const;
    void drawElements(GLenum mode, uint32_t firstIndex, uint32_t count) const;

    const VertexBuffer& vertices() const { return *vertices_; }
    bool ownsVertexBuffer() const { return ownsVertexBuffer_; }
    GLuint indexBuffer() const { return indexBuffer_; }
    uint32_t indexCount() const { return indexCount_; }

private:
    bool ownsVertexBuffer_;
    std::unique_ptr<VertexBuffer> vertexBuffer_;
    const VertexBuffer* vertices_;
    GLuint indexBuffer_ = 0;
    uint32_t indexCount_ = 0;
};

class OglMesh::Binder
{
public:
    Binder(const OglMesh& mesh, const OglVertexAttribBinder::Locations& locations);
    ~Binder();
    Binder(const Binder&) = delete;
    Binder& operator=(const Binder&) = delete;

    void drawElements(GLenum mode) const { mesh_->drawElements(mode); }
    void drawElements(GLenum mode, uint32_t firstIndex, uint32_t count) const
    {
        mesh_->drawElements(mode, firstIndex, count);
    }

private:
    OglVertexAttribBinder attributes_;
    const OglMesh* mesh_;
    GLenum indexTarget_;
};

// Scope exit that unbinds a buffer target unless it is -1.
struct unbindBuffer
{
    GLenum target;
    ~unbindBuffer()
    {
        if (target != GLenum(-1))
            glBindBuffer(target, 0);
    }
};

} // namespace Qvx::OglUtils
