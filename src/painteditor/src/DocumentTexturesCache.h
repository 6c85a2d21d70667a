#pragma once

// A compressed copy, inside the project's archive, of the viewport textures of every texture set's document
// channels, so that a reopened project shows its channels before the paint engine has recomputed them.
//
// Layout under "texture-cache": "header" (a map with "version" 2), "<uid>/list" (the maps held for a texture
// set: stack label and channel type per record; channel type only in version 1) and "<uid>/<label>/<channel>"
// ("<uid>/<channel>" for the empty label): a map header, a qint32 size, then one LZ4 block of level 0 as the GL
// read-back gives it. Readers fall back to the texture set's scene-material name in place of the uid. Messages
// go to the channel "DocumentTexturesCache"; nothing throws but the save's header and list failures.
#include "data/src/Object.h"
#include "oglutils/src/OglTexture.h"
#include "painteditor/src/ConcurrentObjectsPool.h"
#include "renderer/src/TexturesGroup.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <vector>

namespace Qvx {

class AbstractArchive;
class GraphicsScene;
class SceneMeshes;
using TextureSetMaterials = SceneMeshes;

namespace SVT {
class SVTPool;
struct SVTUploadRecord;
} // namespace SVT

namespace OglUtils {
class OglContextData;
}

namespace DocumentTexturesCache {

constexpr size_t kTasksInFlight = 8;

// One map being saved: its read-back, its LZ4 block, the description of the texture read.
struct WriteMapTask : PoolDetails_::PooledObject
{
    explicit WriteMapTask(PoolDetails_::ConcurrentObjectsPool_* pool)
        : PooledObject(pool)
    {
    }
    void reset() { desc = {}; }

    std::vector<uint8_t> pixels;
    std::vector<char> compressed;
    OglUtils::OglTextureDesc desc;
};

// One map being restored.
struct ReadMapTask : PoolDetails_::PooledObject
{
    explicit ReadMapTask(PoolDetails_::ConcurrentObjectsPool_* pool)
        : PooledObject(pool)
    {
    }
    void reset()
    {
        desc = {};
        materialUid = 0;
        stack = Object();
        channelType = 0;
        header.clear();
    }

    std::vector<uint8_t> pixels;
    std::vector<char> compressed;
    quint64 materialUid = 0;
    Object stack;
    int32_t channelType = 0;
    OglUtils::OglTextureDesc desc;
    QVariantMap header;
};

using WriteMapPool = ConcurrentObjectsPool<WriteMapTask, kTasksInFlight>;
using ReadMapPool = ConcurrentObjectsPool<ReadMapTask, kTasksInFlight>;

struct SaveEntry
{
    QUrl url;
    TextureReference texture;
};

struct RestoreEntry
{
    quint64 materialUid = 0;
    Object stack;
    int32_t channelType = 0;
};

// Called once per map registered by a restore.
using RestoredFunction = std::function<void(quint64 materialUid, const QString& stackLabel)>;

QUrl headerUrl();
// The cache version: 1 without header or without "version", 0 for a value that is no number.
int headerVersion(const AbstractArchive& archive);
QUrl mapUrl(quint64 uid, const QString& name, const QString& label);
QUrl legacyMapUrl(const QString& sceneMaterialName, const QString& name, const QString& label);

// Compresses pixels into compressed; false (logged) when the block came out empty.
bool compressMap(WriteMapTask& task);
// True when every compressed byte was written. `copied`, when given, is called once the entry's device holds the
// bytes, before the entry is stored: the task is not read after it.
bool writeMap(const WriteMapTask& task, const QUrl& url, const AbstractArchive& archive,
    const std::function<void()>& copied = {});
// True when the entry was found, its header checked against the texture set and its block read.
bool readMap(ReadMapTask& task, const AbstractArchive& archive, const RestoreEntry& entry);
// True when the block decoded to exactly the header's "bufferSize" bytes.
bool decompressMap(ReadMapTask& task);

// The maps the scene shows for the used texture sets' document channels; writes every list entry on the way.
// Runs with a GL context current (engine results are resolved). Throws save_document_error.
std::vector<SaveEntry> collectSaveEntries(
    AbstractArchive& archive, const TextureSetMaterials& materials, const Object& document);
// Writes the cache on the calling thread's GL context through the OpenGL manager. Throws save_document_error
// when the header or a list cannot be created; a map that fails is logged and skipped.
void save(AbstractArchive& archive, const TextureSetMaterials& materials, const Object& document);
// The same with the context data given.
void save(AbstractArchive& archive, const TextureSetMaterials& materials, const Object& document,
    OglUtils::OglContextData& context);

std::vector<RestoreEntry> collectRestoreEntries(
    const AbstractArchive& archive, const TextureSetMaterials& materials, const Object& document);
// Registers one decoded map: with a pool, a layer of the texture set's sparse texture (the returned record
// uploads the pixels); without one, a GL texture made from the pixels at once (the record's pixels are then
// null). The texture group keeps an entry it already had. Calls onRestored either way.
SVT::SVTUploadRecord commitRestoredMap(ReadMapTask& task, const RestoredFunction& onRestored, SVT::SVTPool* pool,
    OglUtils::OglContextData& context, TextureSetMaterials& materials);
// Reads the cache back into the texture groups (and the pool, when there is one) on the calling thread's GL
// context through the OpenGL manager; returns when every map has been handled.
void restore(const AbstractArchive& archive, TextureSetMaterials& materials, SVT::SVTPool* pool, const Object& document,
    const RestoredFunction& onRestored);
void restore(const AbstractArchive& archive, TextureSetMaterials& materials, SVT::SVTPool* pool, const Object& document,
    const RestoredFunction& onRestored, OglUtils::OglContextData& context);
// The scene's container and pool; nothing without a container.
void restore(
    const AbstractArchive& archive, GraphicsScene& scene, const Object& document, const RestoredFunction& onRestored);

// The key under which the scene files a texture set's sparse texture: its uid combined twice with 0.
uint64_t svtTextureSetKey(quint64 materialUid);

} // namespace DocumentTexturesCache
} // namespace Qvx
