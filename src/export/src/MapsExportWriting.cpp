// The writing step of a maps export job: each output map combined on the GPU from its resolved inputs, one
// colour-matrix pass per input texture, read back, converted to the file's pixels and handed to the surfaces
// writer.

#include "datautils/src/MaterialPresenter.h"
#include "export/src/ExportChannelMixing.h"
#include "export/src/ExportConstants.h"
#include "export/src/ExportInputResolver.h"
#include "export/src/MapsExportJobImpl.h"
#include "export/src/QmlExportStatus.h"
#include "export/src/SurfacesWriter.h"
#include "gpgpu/src/Context.h"
#include "gpgpu/src/TransformAffine.h"
#include "image/src/Surface.h"
#include "log/src/LogManager.h"
#include "oglutils/src/ImageSurfaceGL.h"

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <map>

namespace Qvx {

namespace {

// Clamped, bilinear reads: a map is never sampled across its borders.
const OglUtils::OglSamplerParam kPassSampler[] = {
    { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} },
    { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} },
    { 0, 0, {} },
};

// GL has no renderable three-channel sized format: such maps are combined and read back with four.
GLenum renderableFormat(OglUtils::OglFormatInfo info)
{
    // `info` is a copy, so the caller's count stays 3 and `writeTextures` can still tell that the
    // four-channel surface needs converting for the file.
    if (info.count == 3)
        info.count = 4;
    return OglUtils::internalFormatFor(info);
}

// Gives the single-channel pixel format that `pixelFormatFor` later combines with the file's
// channel count. A type without a case here becomes 8 bits.
Image::PixelFormat componentFormatOf(GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_SHORT:
        return Image::LUM16;
    case GL_HALF_FLOAT:
        return Image::LUM16F;
    case GL_FLOAT:
        return Image::LUM32F;
    default:
        return Image::LUM8;
    }
}

// Only the low three flag bits count; formats that differ in higher bits are taken as equal.
bool sameFormat(const OglUtils::OglFormatInfo& a, const OglUtils::OglFormatInfo& b)
{
    return a.type == b.type && a.count == b.count && (a.flags & 7) == (b.flags & 7);
}

// Owns one GL texture name for one turn of the map loop, so the texture is freed on `continue` and
// on an exception too. It must be destroyed while the GL context is current.
struct TextureDeleter
{
    GLuint id = 0;
    ~TextureDeleter()
    {
        if (id != 0)
            glDeleteTextures(1, &id);
    }
    // Deletes the held texture first, so nothing may still need it and `other` must not be the
    // held name itself. Passing 0 only releases.
    void replace(GLuint other)
    {
        if (id != 0)
            glDeleteTextures(1, &id);
        id = other;
    }
};

// What one input texture adds to a map: rows 0 to 3 are the output channels, columns 0 to 3 the
// weights of the input's channels and column 4 a constant.
struct MixEntry
{
    ResolvedInput input;
    ChannelTransform transform;
    MixEntry() { transform.at(4, 4) = 1.f; }
};

} // namespace

// A map that fails is noted in `outcome` and the loop goes on to the next. The status is only ever
// raised, except on cancellation, which sets it outright.
void MapsExportJob::Impl_::writeTextures(OglUtils::OglContextData& context, const RenderDescList& descList,
    const RenderResultList& resultList, const ExportMapsDesc& mapsDesc, MapsExportJob::Results& outcome)
{
    int& status = outcome.status;
    RenderedInputs rendered;
    for (std::size_t i = 0; i < descList.size() && i < resultList.size(); ++i) {
        const RenderDesc& desc = descList[i];
        RenderRequest key;
        key.channelType = uint32_t(desc.channel);
        key.padding.mode = desc.renderOptions.kind;
        key.padding.option = desc.renderOptions.option0;
        key.padding.kind = desc.renderOptions.option1;
        key.padding.width = desc.renderOptions.option2;
        key.renderFlag = uint8_t(desc.renderOptions.flag0);
        key.normalCoordinateFlag = uint8_t(desc.renderOptions.flag1);
        rendered.insert(key, resultList[i]); // a key seen twice keeps the later result
    }
    ExportInputResolver resolver(this, rendered);
    SurfacesWriter writer(outputPath);
    // Created by the first map that reaches the combining step, then shared by the later ones.
    std::shared_ptr<GpGpu::Context> gpu;
    const QString materialName = MaterialPresenter(material).sceneMaterialName();
    const auto raise = [&status](int value) { status = std::max(status, value); };
    QMap<QString, QString> handed; // map name -> planned file, of every map given to the writer
    const auto write = [&](const QString& name, const ExportConfig& effective, const Image::Surface& surface) {
        // Recorded before the write, so a map the writer turns down is still known here and gets
        // reported after finalizing.
        handed.insert(name, plannedFile(name, effective));
        if (writer.write(name, effective, surface))
            outcome.files = writer.files(); // a later step that throws still reports what is on disk
    };

    for (const ExportMapEntry& entry : mapsDesc) {
        const ExportConfig& effective = effectiveParameters(entry, parameters);
        // Looked at once per map: a request made while a map is in work takes effect when that map
        // is done. Returning skips `finalize` and the search for missing maps.
        if (cancel.load()) {
            status = QmlExportStatus::Status_Canceled;
            outcome.files.clear(); // a canceled export reports no files
            return;
        }
        const QString name = QString::fromStdString(entry.map.path);
        reportStep(exportTr("Writing %1 texture on disk").arg(name));
        const ChannelResolution resolution = resolver.resolveChannels(context, entry, effective);
        raise(resolution.outcome);
        // A skipped map enters neither `handed` nor `notWritten`, so only the `resolution.outcome`
        // raised above affects the status.
        if (resolution.allEmpty) {
            logWarning(ExportChannel::MapExporter,
                QStringLiteral("The map '%1' can't be generated for the texture set '%2'.").arg(name, materialName));
            continue;
        }
        const OutputFormatDecision formats = decideOutputFormat(effective, resolution.channels);
        const OglUtils::OglFormatInfo combine { formats.combineType, formats.channelCount, 0 };
        const OglUtils::OglFormatInfo readBack { formats.combineType, formats.fileFormat.count,
            formats.fileFormat.flags };
        const GLenum f1 = renderableFormat(combine);
        const GLenum f2 = renderableFormat(readBack);

        // One mix entry per input texture; each channel fills its own output row.
        std::map<GLuint, MixEntry> mix;
        // A single-channel map asks for slot 4 and uses row 0 of the answer; otherwise slots 0 to
        // 3 fill the rows of the same number. If channels 0 to 2 come from one texture and channel
        // 3 from another, `mix` gets two entries, one with rows 0 to 2 and one with row 3.
        int slot = entry.map.channels.size() == 1 ? 4 : 0;
        for (const ResolvedChannel& channel : resolution.channels) {
            MixEntry& mixEntry = mix[channel.input.texture];
            mixEntry.input = channel.input;
            const ChannelTransform computed = computeChannelTransform(
                channel.channel, stack, channel.input, slot, renderableFormat(formats.fileFormat));
            const int row = slot >= 1 && slot <= 3 ? slot : 0;
            for (int column = 0; column < 5; ++column)
                mixEntry.transform.at(row, column) = computed.at(row, column);
            mixEntry.transform.srgb[std::size_t(row)] = computed.srgb[std::size_t(row)];
            ++slot;
        }
        std::list<GpGpu::TransformInput> passes;
        for (const auto& [texture, mixEntry] : mix) {
            std::array<float, 16> matrix {};
            std::array<float, 4> offset {};
            uint32_t mask = 0;
            for (int row = 0; row < 4; ++row) {
                float sum = 0.f;
                for (int column = 0; column < 4; ++column) {
                    // Column-major: the weight of input channel 1 in output channel 2 lands at 1 *
                    // 4 + 2 = 6.
                    matrix[std::size_t(column * 4 + row)] = mixEntry.transform.at(row, column);
                    sum += mixEntry.transform.at(row, column);
                }
                offset[std::size_t(row)] = mixEntry.transform.at(row, 4);
                // Bit `row` marks an output channel whose four weights do not sum to zero. Weights
                // summing to 1 in rows 0 to 2 give 1 + 2 + 4 = 7.
                if (sum != 0.f || std::isnan(sum))
                    mask |= 1u << row;
            }
            passes.push_back({ OglUtils::OglTexture { texture, mixEntry.input.desc },
                GpGpu::makeAffineTransform(matrix, offset, mixEntry.transform.srgb, false, true), mask });
        }
        if (!gpu)
            gpu = GpGpu::createContext(context);
        TextureDeleter result;
        OglUtils::OglTexture combined
            = GpGpu::composeTransforms(*gpu, passes, f1, { size.width(), size.height() }, kPassSampler);
        result.replace(combined.id);
        // The identity pass only changes the GL format. `replace` deletes the combined texture, so
        // it must follow the pass that reads it; a failed pass leaves id 0, which the check below
        // reports.
        if (combined.id != 0 && f2 != f1) {
            const OglUtils::OglTexture converted = GpGpu::transformTexture(
                *gpu, combined, GpGpu::makeAffineTransform(GpGpu::kIdentityMatrix, {}, {}, false, true), f2);
            result.replace(converted.id);
            combined = converted;
        }
        Image::Surface surface;
        if (combined.id == 0 || !Image::surfaceFromGLTexture(combined, surface, 0) || !surface.hasData()) {
            logWarning(ExportChannel::MapExporter, exportTr("Could not retrieve %1 map from GPU memory").arg(name));
            outcome.notWritten.insert(name, plannedFile(name, effective));
            continue;
        }
        // The pixels are in main memory now, so the texture need not be held through the
        // conversion and the write.
        result.replace(0);
        // Count and flags were copied from the file format, so this asks whether the combining
        // type is the file's type as well. Three-channel files always go through the conversion,
        // because their surface was read back with four.
        if (sameFormat(readBack, formats.fileFormat) && formats.fileFormat.count != 3) {
            write(name, effective, surface);
            continue;
        }
        Image::DitherChannels dither;
        // Bit 0 belongs to channel 0: a mask of 5 sets channels 0 and 2.
        for (int channel = 0; channel < 4; ++channel)
            dither.set(channel, (formats.ditherMask >> channel) & 1u);
        const Image::PixelFormat filePixels
            = Image::pixelFormatFor(componentFormatOf(formats.fileFormat.type), int(formats.fileFormat.count));
        Image::Surface file;
        if (!surface.convert(file, filePixels, dither)) {
            logWarning(ExportChannel::MapExporter, exportTr("Could not retrieve %1 map from GPU memory").arg(name));
            outcome.notWritten.insert(name, plannedFile(name, effective));
            continue;
        }
        write(name, effective, file);
    }

    // The loop checks before each map, so a cancellation during the last one is caught here,
    // before finalizing.
    if (cancel.load()) {
        status = QmlExportStatus::Status_Canceled;
        outcome.files.clear();
        return;
    }
    reportStep(exportTr("Finalizing textures writing"));
    const bool finalized = writer.finalize();
    // Read again even when finalizing failed, since the comparison below needs the writer's final
    // list.
    outcome.files = writer.files();
    if (!finalized) {
        raise(QmlExportStatus::Status_Error);
        logWarning(ExportChannel::MapExporter, exportTr("An error occurred while finalizing the export"));
    }
    // Some maps on disk and others missing is no success: the missing ones are named, the written ones stay.
    for (auto it = handed.cbegin(); it != handed.cend(); ++it) {
        // With a, b and c handed over and only a and c among the writer's files, b is listed with
        // its planned file and the status becomes an error.
        if (!outcome.files.contains(it.key()))
            outcome.notWritten.insert(it.key(), it.value());
    }
    if (!outcome.notWritten.isEmpty()) {
        raise(QmlExportStatus::Status_Error);
        const QStringList missing = outcome.notWritten.values();
        logError(ExportChannel::MapExporter,
            exportTr("These maps of the texture set '%1' could not be written: %2")
                .arg(materialName, missing.join(QStringLiteral(", "))));
    }
}

} // namespace Qvx
