#include "painteditor/src/DocumentTexturesCache.h"

#include "archive/src/AbstractArchive.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/TasksRunnerJobs.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/TextureReadback.h"
#include "svt/src/SVTPool.h"
#include "utils/src/HashCombine.h"

#include <QDataStream>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <condition_variable>
#include <deque>
#include <lz4.h>
#include <mutex>
#include <thread>

namespace Qvx::DocumentTexturesCache {

namespace {

const LogChannel& cacheChannel()
{
    static const LogChannel channel = QStringLiteral("DocumentTexturesCache");
    return channel;
}

const QString kFolder = QStringLiteral("texture-cache");
const QString kList = QStringLiteral("list");

QUrl toUrl(const QString& path)
{
    return QUrl(path, QUrl::TolerantMode);
}

QUrl componentsUrl(const QString& key, const QString& name, const QString& label)
{
    // One pass of arg: a label holding "%1" stays as it is.
    if (label.isEmpty())
        return toUrl(QStringLiteral("%1/%2/%3").arg(kFolder, key, name));
    return toUrl(QStringLiteral("%1/%2/%3/%4").arg(kFolder, key, label, name));
}

// Hands the device back to its archive on every way out.
class OpenEntry
{
public:
    OpenEntry(const AbstractArchive& archive, const QUrl& url, QIODevice::OpenMode mode)
        : archive_(archive)
        , device_(archive.open(url, mode))
    {
    }
    ~OpenEntry() { close(); }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

    QIODevice* device() const { return device_; }
    bool close()
    {
        if (!device_)
            return false;
        QIODevice* device = device_;
        device_ = nullptr;
        return archive_.close(device);
    }

private:
    const AbstractArchive& archive_;
    QIODevice* device_;
};

// Waits for both runners on every way out, so that no job outlives what it captured.
struct RunnersDone
{
    TasksRunnerJobs& first;
    TasksRunnerJobs& second;
    ~RunnersDone()
    {
        first.waitForDone();
        second.waitForDone();
    }
};

QString exceptionText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The room an LZ4 block of `size` bytes needs; 0 beyond what one block can hold.
size_t blockBound(size_t size)
{
    return size <= size_t(LZ4_MAX_INPUT_SIZE) ? size_t(std::max(0, LZ4_compressBound(int(size)))) : 0;
}

// A new buffer of a map's size costs a page fault for every 4 KiB on first touch, several milliseconds a map:
// paid on the GL thread, in turn for each of the first maps, it held back the read-backs and with them the
// compressors, which wait for their first maps meanwhile. The tasks the maps after the first will use are
// grown on those compressors instead, in parallel, while the first map is read back into its own task. Tasks
// no map will need are kept out of reach until the save ends, so that a map waits for a grown task rather
// than growing a fresh one.
std::vector<PooledPtr<WriteMapTask>> growTasks(
    WriteMapPool& pool, const std::vector<SaveEntry>& entries, TasksRunnerJobs& compressRunner)
{
    std::vector<PooledPtr<WriteMapTask>> tasks;
    for (size_t i = 0; i < kTasksInFlight; ++i)
        tasks.push_back(pool.acquire());
    // The first task goes back at once, for the first map; the next ones go back grown.
    const size_t used = std::clamp<size_t>(entries.size(), 1, kTasksInFlight);
    for (size_t i = 1; i < used; ++i) {
        size_t size = 0;
        try {
            size = size_t(OglUtils::textureByteSize(entries[i].texture.desc()));
        } catch (const std::exception&) {
            continue; // a layer the pool no longer holds: its read-back reports it
        }
        compressRunner.addJob([task = std::move(tasks[i]), size] {
            task->pixels.resize(size);
            task->compressed.resize(blockBound(size));
        });
    }
    tasks.erase(tasks.begin(), tasks.begin() + std::ptrdiff_t(used));
    return tasks;
}

} // namespace

QUrl headerUrl()
{
    return toUrl(QStringLiteral("%1/%2").arg(kFolder, QStringLiteral("header")));
}

int headerVersion(const AbstractArchive& archive)
{
    QVariantMap header;
    const QUrl url = headerUrl();
    if (archive.exists(url)) {
        OpenEntry entry(archive, url, QIODevice::ReadOnly);
        if (entry.device()) {
            QDataStream stream(entry.device());
            stream >> header;
        }
    }
    const auto it = header.constFind(QStringLiteral("version"));
    return it == header.constEnd() ? 1 : int(it->toUInt());
}

QUrl mapUrl(quint64 uid, const QString& name, const QString& label)
{
    return componentsUrl(QString::number(uid), name, label);
}

QUrl legacyMapUrl(const QString& sceneMaterialName, const QString& name, const QString& label)
{
    return componentsUrl(sceneMaterialName, name, label);
}

bool compressMap(WriteMapTask& task)
{
    const int size = task.pixels.size() <= size_t(LZ4_MAX_INPUT_SIZE) ? int(task.pixels.size()) : 0;
    task.compressed.resize(blockBound(task.pixels.size()));
    const int written = size == 0 || task.compressed.empty()
        ? 0
        : LZ4_compress_default(reinterpret_cast<const char*>(task.pixels.data()), task.compressed.data(), size,
            int(task.compressed.size()));
    task.compressed.resize(size_t(std::max(0, written)));
    if (written <= 0) {
        logError(cacheChannel(), QStringLiteral("Can't save texture cache : compressed buffer is empty"));
        return false;
    }
    return true;
}

bool writeMap(
    const WriteMapTask& task, const QUrl& url, const AbstractArchive& archive, const std::function<void()>& copied)
{
    OpenEntry entry(archive, url, QIODevice::WriteOnly);
    if (!entry.device()) {
        logError(cacheChannel(), QStringLiteral("Fail to open texture file: %1").arg(url.path(QUrl::FullyDecoded)));
        return false;
    }
    QVariantMap header;
    header.insert(QStringLiteral("version"), QStringLiteral("v%1").arg(1));
    header.insert(QStringLiteral("compression"), QStringLiteral("lz4"));
    header.insert(QStringLiteral("internalFormat"), uint(task.desc.internalFormat));
    header.insert(QStringLiteral("width"), uint(task.desc.width));
    header.insert(QStringLiteral("height"), uint(task.desc.height));
    header.insert(QStringLiteral("bufferSize"), uint(task.pixels.size()));
    QDataStream stream(entry.device());
    stream << header << qint32(task.compressed.size());
    const qint64 size = qint64(task.compressed.size());
    const bool written = entry.device()->write(task.compressed.data(), size) == size;
    if (copied)
        copied();
    return entry.close() && written;
}

bool readMap(ReadMapTask& task, const AbstractArchive& archive, const RestoreEntry& restoreEntry)
{
    task.materialUid = restoreEntry.materialUid;
    task.stack = restoreEntry.stack;
    task.channelType = restoreEntry.channelType;
    const QString label = MaterialStackPresenter(task.stack).label();
    const MaterialPresenter material(MaterialPresenter::findMaterial(task.stack));

    const QString name = QString::number(task.channelType);
    QUrl url = mapUrl(task.materialUid, name, label);
    if (!archive.exists(url)) {
        url = legacyMapUrl(material.sceneMaterialName(), name, label);
        if (!archive.exists(url))
            return false;
    }
    OpenEntry entry(archive, url, QIODevice::ReadOnly);
    QIODevice* device = entry.device();
    if (!device)
        return false;
    QDataStream stream(device);
    stream >> task.header;

    const auto value = [&](const char* key) { return task.header.value(QLatin1String(key)); };
    if (value("version") != QVariant(QStringLiteral("v1"))) {
        logWarning(cacheChannel(), QStringLiteral("Can't restore texture cache: unsupported version"));
        return false;
    }
    task.desc.width = value("width").toUInt();
    task.desc.height = value("height").toUInt();
    task.desc.internalFormat = GLenum(value("internalFormat").toInt());
    task.desc.flags = 0;

    const auto [x, y] = material.resolutionLog2();
    const auto power = [](int32_t log2) { return log2 >= 0 && log2 < 32 ? uint64_t(1) << log2 : 0; };
    if (task.desc.width != power(x) || task.desc.height != power(y)) {
        logWarning(cacheChannel(), QStringLiteral("Can't restore texture cache: resolution mismatch"));
        return false;
    }
    if (value("compression") != QVariant(QStringLiteral("lz4"))) {
        logWarning(cacheChannel(), QStringLiteral("Can't restore texture cache: unsupported compression mode"));
        return false;
    }
    // The header must describe the texture it comes with: a known format and exactly its level-0 bytes.
    const bool knownFormat = OglUtils::internalFormatInfo(task.desc.internalFormat).count != 0;
    if (!knownFormat || value("bufferSize").toULongLong() != OglUtils::rowSize(task.desc) * task.desc.height) {
        logError(cacheChannel(), QStringLiteral("Can't restore texture cache : corrupted buffer"));
        return false;
    }
    qint32 size = 0;
    stream >> size;
    const qint64 left = device->bytesAvailable();
    bool read = stream.status() == QDataStream::Ok && size > 0 && size <= left;
    if (read) {
        task.compressed.resize(size_t(size));
        read = device->read(task.compressed.data(), size) == size;
    }
    if (!read) {
        logError(cacheChannel(), QStringLiteral("Can't restore texture cache: buffer read from file is empty"));
        return false;
    }
    return true;
}

bool decompressMap(ReadMapTask& task)
{
    const uint bufferSize = task.header.value(QStringLiteral("bufferSize")).toUInt();
    task.pixels.resize(bufferSize);
    const int decoded = bufferSize > uint(LZ4_MAX_INPUT_SIZE) * 255u
        ? -1
        : LZ4_decompress_safe(task.compressed.data(), reinterpret_cast<char*>(task.pixels.data()),
            int(task.compressed.size()), int(task.pixels.size()));
    // A short decode would leave the rest of the texture undefined: refused like a broken block.
    if (decoded < 0 || uint(decoded) != bufferSize) {
        logError(cacheChannel(), QStringLiteral("Can't restore texture cache : corrupted buffer"));
        return false;
    }
    return true;
}

uint64_t svtTextureSetKey(quint64 materialUid)
{
    return hashCombined64(hashCombined64(materialUid, 0), 0);
}

// --- save ---

std::vector<SaveEntry> collectSaveEntries(
    AbstractArchive& archive, const TextureSetMaterials& materials, const Object& document)
{
    std::vector<SaveEntry> entries;
    const QList<Object> textureSets = DocumentPresenter(document).usedMaterials(true);
    for (const Object& textureSet : textureSets) {
        const MaterialPresenter material(textureSet);
        const quint64 uid = material.sceneMaterialUid();
        TexturesGroup* group = materials.group(uid);
        if (!group)
            continue;
        OpenEntry list(archive, mapUrl(uid, kList, QString()), QIODevice::WriteOnly);
        if (!list.device())
            throw save_document_error("Failed to create texture cache list");
        QDataStream stream(list.device());
        // Tolerant parsing ends a path at "?" or "#": two labels may name one entry, and the first keeps it.
        QSet<QUrl> urls;
        for (int s = 0; s < material.stackCount(); ++s) {
            const MaterialStackPresenter stack(material.stackAt(s));
            if (!stack.isValid())
                continue;
            const QString label = stack.label();
            for (const Object& channel : stack.channels()) {
                const int type = channel.getIntValue("type");
                TexturesGroup::Entry* entry = group->find(TexturesGroup::DocumentChannelKey { label, type });
                const auto* shared = entry ? std::get_if<TexturesGroup::SharedTexture>(&entry->source) : nullptr;
                if (!entry || (shared && !*shared))
                    continue;
                const TextureReference texture = entry->texture();
                const QUrl url = mapUrl(uid, QString::number(type), label);
                const QUrl entryUrl = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
                if (!texture.isValid() || urls.contains(entryUrl))
                    continue;
                urls.insert(entryUrl);
                entries.push_back({ url, texture });
                stream << label << qint32(type);
            }
        }
    }
    return entries;
}

void save(AbstractArchive& archive, const TextureSetMaterials& materials, const Object& document,
    OglUtils::OglContextData& context)
{
    {
        OpenEntry header(archive, headerUrl(), QIODevice::WriteOnly);
        if (!header.device())
            throw save_document_error("Failed to create texture cache header");
        QDataStream stream(header.device());
        stream << QVariantMap { { QStringLiteral("version"), uint(2) } };
    }

    WriteMapPool pool;
    TasksRunnerJobs writeRunner(1);
    TasksRunnerJobs compressRunner(std::max(2, QThread::idealThreadCount() / 2));
    // Compression jobs add write jobs: the compression runner is waited for first.
    RunnersDone done { compressRunner, writeRunner };

    const std::vector<SaveEntry> entries = collectSaveEntries(archive, materials, document);
    const std::vector<PooledPtr<WriteMapTask>> unused = growTasks(pool, entries, compressRunner);
    for (const SaveEntry& entry : entries) {
        PooledPtr<WriteMapTask> task = pool.acquire();
        try {
            task->desc = readTextureInto(entry.texture, context, &task->pixels);
        } catch (const std::exception& error) {
            logError(cacheChannel(),
                QStringLiteral("Fail to read texture %1: %2").arg(entry.url.path(), exceptionText(error)));
            continue;
        }
        compressRunner.addJob([url = entry.url, task, &writeRunner, &archive] {
            if (compressMap(*task))
                writeRunner.addJob([url, task, &archive]() mutable {
                    // The task goes back as soon as the archive holds its bytes: the next map's read-back then
                    // overlaps the storing of this one.
                    writeMap(*task, url, archive, [&task] { task.reset(); });
                });
        });
    }
}

void save(AbstractArchive& archive, const TextureSetMaterials& materials, const Object& document)
{
    OpenGlManager::runWithContextData(
        [&](OglUtils::OglContextData& context) { save(archive, materials, document, context); });
}

// --- restore ---

std::vector<RestoreEntry> collectRestoreEntries(
    const AbstractArchive& archive, const TextureSetMaterials& materials, const Object& document)
{
    std::vector<RestoreEntry> entries;
    const int version = headerVersion(archive);
    // Only these two list layouts exist: a newer cache is not guessed at.
    if (version != 1 && version != 2)
        return entries;
    const DocumentPresenter presenter(document);
    for (const uint64_t uid : materials.uids()) {
        const MaterialPresenter material(presenter.materialByUid(uid));
        if (!material.isValid())
            continue;
        QUrl url = mapUrl(uid, kList, QString());
        if (!archive.exists(url)) {
            url = legacyMapUrl(material.sceneMaterialName(), kList, QString());
            if (!archive.exists(url))
                continue;
        }
        OpenEntry list(archive, url, QIODevice::ReadOnly);
        if (!list.device())
            continue;
        QDataStream stream(list.device());
        while (!stream.atEnd()) {
            QString label;
            qint32 channelType = 0;
            if (version == 2)
                stream >> label;
            stream >> channelType;
            // A record cut short ends the list.
            if (stream.status() != QDataStream::Ok)
                break;
            const MaterialStackPresenter stack(material.stack(label.toUtf8().toStdString()));
            if (!stack.isValid() || !stack.isUsed() || channelType == 0 || (channelType & stack.channelTypes()) == 0)
                continue;
            entries.push_back({ uid, stack.object(), channelType });
        }
    }
    return entries;
}

SVT::SVTUploadRecord commitRestoredMap(ReadMapTask& task, const RestoredFunction& onRestored, SVT::SVTPool* pool,
    OglUtils::OglContextData& context, TextureSetMaterials& materials)
{
    SVT::SVTUploadRecord record;
    TexturesGroup* group = materials.group(task.materialUid);
    const QString label = MaterialStackPresenter(task.stack).label();
    const TexturesGroup::DocumentChannelKey key { label, task.channelType };
    if (pool) {
        const uint64_t textureSetKey = svtTextureSetKey(task.materialUid);
        const uint64_t layerId = hash_value(TexturesGroup::Key(key));
        pool->addLayer(context, textureSetKey, { layerId, task.desc.internalFormat, false });
        if (group)
            group->addSvtTexture(key, { pool, textureSetKey, layerId });
        record.textureSetKey = textureSetKey;
        record.layerId = layerId;
        record.level = 0;
        record.desc = task.desc;
        record.rowBytes = uint32_t(OglUtils::rowSize(task.desc));
        record.pixels = task.pixels.data();
    } else if (group) {
        // No sparse pool: the map becomes a plain texture, unless the channel already shows one. It keeps the
        // single level the engine delivers, so that it is sampled exactly as the delivery was: a mipmap chain
        // would blend its smaller levels in wherever the view minifies and blur every edge.
        if (!group->find(key)) {
            OglUtils::OglTextureDesc desc = task.desc;
            desc.flags = 0;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            auto texture
                = OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(desc, task.pixels.data()));
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            group->insert(key, texture);
        } else {
            group->bumpRevision();
        }
    }
    if (onRestored)
        onRestored(task.materialUid, label);
    return record;
}

void restore(const AbstractArchive& archive, TextureSetMaterials& materials, SVT::SVTPool* pool, const Object& document,
    const RestoredFunction& onRestored, OglUtils::OglContextData& context)
{
    ReadMapPool tasks;
    // Decoded maps the sparse pool may still upload from; their buffers are reused only after a flush.
    boost::container::small_vector<PooledPtr<ReadMapTask>, kTasksInFlight> pending;
    const auto flush = [&] {
        if (pool) {
            while (pool->hasPendingWork())
                pool->waitUntilReady();
        }
        glFinish();
        pending.clear();
    };

    const std::vector<RestoreEntry> entries = collectRestoreEntries(archive, materials, document);
    if (!entries.empty()) {
        struct Shared
        {
            std::deque<PooledPtr<ReadMapTask>> ready;
            size_t remaining = 0;
            std::mutex mutex;
            std::condition_variable condition;
        } shared;
        shared.remaining = entries.size();
        const auto finish = [&shared](const PooledPtr<ReadMapTask>* task) {
            {
                std::lock_guard<std::mutex> lock(shared.mutex);
                --shared.remaining;
                if (task)
                    shared.ready.push_back(*task);
            }
            shared.condition.notify_one();
        };

        TasksRunnerJobs readRunner(1);
        TasksRunnerJobs decompressRunner(std::max(2, QThread::idealThreadCount() / 4));
        RunnersDone done { readRunner, decompressRunner };
        std::thread producer([&] {
            for (const RestoreEntry& entry : entries) {
                PooledPtr<ReadMapTask> task = tasks.acquire();
                readRunner.addJob([&, entry, task] {
                    if (!readMap(*task, archive, entry)) {
                        finish(nullptr);
                        return;
                    }
                    decompressRunner.addJob([&finish, task] { finish(decompressMap(*task) ? &task : nullptr); });
                });
            }
        });

        for (;;) {
            PooledPtr<ReadMapTask> task;
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                shared.condition.wait(lock, [&] { return !shared.ready.empty() || shared.remaining == 0; });
                if (shared.ready.empty())
                    break;
                task = std::move(shared.ready.back());
                shared.ready.pop_back();
            }
            // A map that cannot be registered costs only that map: the pipeline keeps draining.
            try {
                const SVT::SVTUploadRecord record = commitRestoredMap(*task, onRestored, pool, context, materials);
                if (pool)
                    pool->uploadTextures(context, &record, &record + 1);
            } catch (const std::exception& error) {
                logError(cacheChannel(), QStringLiteral("Can't restore texture cache: %1").arg(exceptionText(error)));
            }
            // The sparse pool uploads from the task's buffer later; a plain texture copied it already, so its
            // task goes back at once instead of holding up the reads until a flush.
            if (!pool)
                continue;
            pending.push_back(std::move(task));
            if (pending.size() == kTasksInFlight)
                flush();
        }
        producer.join();
    }
    flush();
}

void restore(const AbstractArchive& archive, TextureSetMaterials& materials, SVT::SVTPool* pool, const Object& document,
    const RestoredFunction& onRestored)
{
    OpenGlManager::runWithContextData(
        [&](OglUtils::OglContextData& context) { restore(archive, materials, pool, document, onRestored, context); });
}

void restore(
    const AbstractArchive& archive, GraphicsScene& scene, const Object& document, const RestoredFunction& onRestored)
{
    if (TextureSetMaterials* materials = scene.textureSetMaterials())
        restore(archive, *materials, scene.svtPool(), document, onRestored);
}

} // namespace Qvx::DocumentTexturesCache
