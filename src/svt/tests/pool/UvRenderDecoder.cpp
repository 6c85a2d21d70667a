/*
 * Checks the visibility pass against a separate implementation: the texels and a JSON description
 * of the pool go into a temporary directory, a Python script reads both files, and its standard
 * output comes back as a JSON object. That object maps each texture slot to the hex text of its
 * bits. A caller compares these bytes with those bitmapBytes gives for the matching tile bitmap.
 */
#include "svt/tests/pool/UvRenderDecoder.h"

#include "svt/src/SVTSparsePool.h"
#include "svt/src/SVTTileBitmap.h"
#include "svt/src/SVTVirtualTexture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace Qvx::SVT {

std::map<int32_t, QByteArray> decodeUvRenderWithNumpy(
    int width, int height, const std::vector<uint8_t>& texels, const SVTSparsePool& pool, QString* error)
{
    QString failure;
    std::map<int32_t, QByteArray> bits;
    QTemporaryDir dir;
    QJsonArray textures;
    for (std::size_t i = 0; i < pool.textureCount(); ++i) {
        const SVTVirtualTexture* t = pool.textureAt(i);
        textures.append(QJsonArray { t->index + 1, int(t->log2TilesX), int(t->log2TilesY) });
    }
    QFile meta(dir.filePath(QStringLiteral("uv.json")));
    QFile raw(dir.filePath(QStringLiteral("uv.raw")));
    if (!dir.isValid() || !meta.open(QIODevice::WriteOnly) || !raw.open(QIODevice::WriteOnly)) {
        failure = QStringLiteral("cannot write the decoder's input");
    } else {
        meta.write(
            QJsonDocument(QJsonObject { { "width", width }, { "height", height }, { "textures", textures } }).toJson());
        // Closing flushes the buffered bytes, so the script finds both files complete when it
        // starts.
        meta.close();
        raw.write(reinterpret_cast<const char*>(texels.data()), qint64(texels.size()));
        raw.close();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_SVT_TEST_DATA_DIR "/decode_uv_render.py"), meta.fileName(), raw.fileName() });
        python.waitForFinished(60000);
        const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        for (auto it = result.begin(); it != result.end(); ++it)
            bits[it.key().toInt()] = QByteArray::fromHex(it.value().toString().toLatin1());
        // Output that is not a JSON object leaves the map empty, so a failed script shows up as a
        // count mismatch.
        if (bits.size() != pool.textureCount())
            failure = QString::fromLocal8Bit(python.readAllStandardError());
    }
    if (error)
        *error = failure;
    if (!failure.isEmpty())
        bits.clear();
    return bits;
}

QByteArray bitmapBytes(const SVTTileBitmap& bitmap)
{
    // Each word gives 8 bytes in host byte order, so 3 words become 24 bytes.
    return QByteArray(reinterpret_cast<const char*>(bitmap.words().data()), int(bitmap.words().size() * 8));
}

} // namespace Qvx::SVT
