#pragma once

// Sparse textures for drivers without them, in tests. Page sizes are those of a driver with 64 KiB pages:
// 256 x 256 at 1 byte per texel, 256 x 128 at 2, 128 x 128 at 4, 128 x 64 at 8 and 64 x 64 at 16.
// `emulateSparse` turns hardware-sparse pages on for a shared state and makes no GL storage (layouts are tested
// on the CPU). `SparseEmulation` also makes the storage (an ordinary immutable texture with every level) and
// keeps a commitment table per page: a rectangle must lie on page boundaries (a level smaller than one page, in
// the mip tail, is committed whole), and a decommitted page is cleared to 0xCD bytes so that reading it shows.
#include "oglutils/src/OglTexture.h"
#include "svt/src/SVTSharedState.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace Qvx::SVT::TestSupport {

inline std::pair<int, int> emulatedSparsePageSize(GLenum internalFormat)
{
    switch (OglUtils::pixelSize(OglUtils::internalFormatInfo(internalFormat))) {
    case 1:
        return { 256, 256 };
    case 2:
        return { 256, 128 };
    case 4:
        return { 128, 128 };
    case 8:
        return { 128, 64 };
    case 16:
        return { 64, 64 };
    default:
        return { 0, 0 };
    }
}

inline void emulateSparse(SVTSharedState& shared)
{
    shared.hardwareSparse = true;
    shared.sparse.pageSize = &emulatedSparsePageSize;
    shared.sparse.createStorage = [](const OglUtils::OglTextureDesc&) { return GLuint(0); };
    shared.sparse.commit = [](GLuint, int32_t, int32_t, int32_t, int32_t, int32_t, bool) { return false; };
}

class SparseEmulation
{
public:
    // Installs itself in `shared`, which it must outlive; GL context current for storage and commitment.
    explicit SparseEmulation(SVTSharedState& shared)
    {
        emulateSparse(shared);
        shared.sparse.createStorage = [this](const OglUtils::OglTextureDesc& desc) { return create(desc); };
        shared.sparse.commit = [this](GLuint t, int32_t l, int32_t x, int32_t y, int32_t w, int32_t h, bool c) {
            return commit(t, l, x, y, w, h, c);
        };
    }

    bool isCommitted(GLuint texture, int32_t level, int32_t pageX, int32_t pageY) const
    {
        const Texture& t = textures_.at(texture);
        const Level& l = t.levels.at(size_t(level));
        return l.committed[size_t(pageY) * l.pagesX + size_t(pageX)];
    }

private:
    struct Level
    {
        int32_t width = 0, height = 0, pagesX = 0, pagesY = 0;
        std::vector<bool> committed;
    };
    struct Texture
    {
        OglUtils::OglTextureDesc desc;
        int32_t pageWidth = 0, pageHeight = 0;
        std::vector<Level> levels;
    };

    GLuint create(const OglUtils::OglTextureDesc& desc)
    {
        OglUtils::OglTextureDesc storage = desc;
        storage.flags &= ~uint32_t(OglUtils::OglTextureDesc::Sparse);
        const GLuint name = OglUtils::createTexture(GL_TEXTURE_2D);
        OglUtils::setTextureData(name, storage);
        Texture t;
        t.desc = desc;
        std::tie(t.pageWidth, t.pageHeight) = emulatedSparsePageSize(desc.internalFormat);
        for (uint32_t l = 0; l < OglUtils::levelCount(desc); ++l) {
            Level level;
            level.width = int32_t(std::max(desc.width >> l, 1u));
            level.height = int32_t(std::max(desc.height >> l, 1u));
            level.pagesX = (level.width + t.pageWidth - 1) / t.pageWidth;
            level.pagesY = (level.height + t.pageHeight - 1) / t.pageHeight;
            level.committed.assign(size_t(level.pagesX) * level.pagesY, false);
            t.levels.push_back(std::move(level));
        }
        textures_[name] = std::move(t);
        return name;
    }

    bool commit(GLuint texture, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, bool commit)
    {
        const auto found = textures_.find(texture);
        if (found == textures_.end() || level < 0 || size_t(level) >= found->second.levels.size())
            return false;
        Texture& t = found->second;
        Level& l = t.levels[size_t(level)];
        const bool tail = l.width < t.pageWidth || l.height < t.pageHeight;
        if (tail) {
            if (x != 0 || y != 0 || w != l.width || h != l.height)
                return false;
        } else {
            const bool aligned = x % t.pageWidth == 0 && y % t.pageHeight == 0
                && (w % t.pageWidth == 0 || x + w == l.width) && (h % t.pageHeight == 0 || y + h == l.height);
            if (!aligned || w <= 0 || h <= 0 || x + w > l.width || y + h > l.height)
                return false;
        }
        const int32_t pw = tail ? l.width : t.pageWidth;
        const int32_t ph = tail ? l.height : t.pageHeight;
        for (int32_t py = y / ph; py < (y + h + ph - 1) / ph; ++py)
            for (int32_t px = x / pw; px < (x + w + pw - 1) / pw; ++px)
                l.committed[size_t(py) * l.pagesX + size_t(px)] = commit;
        if (!commit) {
            const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(t.desc.internalFormat);
            const std::vector<uint8_t> marker(16, 0xCD);
            glClearTexSubImage(texture, level, x, y, 0, w, h, 1, OglUtils::pixelFormat(info), info.type, marker.data());
        }
        return true;
    }

    std::map<GLuint, Texture> textures_;
};

} // namespace Qvx::SVT::TestSupport
