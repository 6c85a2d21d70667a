#pragma once

#include "k7applicationstate/src/IProjectDocument.h"
#include "utils/src/MemorySettings.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <cstdint>

namespace Qvx {

class K7PaintProject;

// A project's texture-export settings, kept in the project archive as "editor/exporter.ini" (a flat map of
// keys to values): the output folder, file format, bit depth, padding, dilation, dithering, the preset,
// whether shader parameters are written, per-texture-set overrides and selection, and one settings group per
// preset computed in code. A configuration without project carries the options of a scripted export and is
// never saved.
//
// Main thread only; the store has no lock.
class ExporterConfiguration : public IProjectDocument
{
public:
    // The four per-texture-set values.
    struct TextureSetSettings
    {
        QSize resolutionLog2; // base-2 logarithms of width and height
        bool overridePadding = false;
        uint32_t padding = 4;
        uint32_t dilation = 16;

        bool operator==(const TextureSetSettings& other) const
        {
            return resolutionLog2 == other.resolutionLog2 && overridePadding == other.overridePadding
                && padding == other.padding && dilation == other.dilation;
        }
    };

    static const QString& entryName(); // "editor/exporter.ini"
    static const QUrl& defaultPresetUrl(); // the document-channel preset without alpha

    // With a project: registers with it and reads its stored entry, if any. `project` may be null.
    explicit ExporterConfiguration(K7PaintProject* project);
    // Unregisters from a project still alive.
    ~ExporterConfiguration() override;

    // The folder "export" of the user's documents folder, created when missing.
    static QString defaultExportPath();

    // Stored relative to the project file's folder when inside it, else absolute; read back absolute.
    QString exportPath() const;
    void setExportPath(const QString& path);
    QString fileFormat() const;
    void setFileFormat(const QString& format);
    uint32_t bitDepth() const;
    void setBitDepth(uint32_t bitDepth);
    uint32_t padding() const;
    void setPadding(uint32_t padding);
    uint32_t dilation() const;
    void setDilation(uint32_t dilation);
    uint32_t dithering() const;
    void setDithering(uint32_t dithering);
    bool exportShaderParams() const;
    void setExportShaderParams(bool exportShaderParams);
    QUrl presetUrl() const;
    void setPresetUrl(const QUrl& url);

    // `name` is the texture set's display name with "_" as separator.
    TextureSetSettings textureSetSettings(const QString& name) const;
    void setTextureSetSettings(const QString& name, const TextureSetSettings& settings);
    bool isTextureSetEnabled(const QString& name) const;
    void setTextureSetEnabled(const QString& name, bool enabled);

    // The settings group of a preset computed in code, by its URL text.
    MemorySettings presetSettings(const QString& presetUrl) const;
    // Makes the group hold exactly the keys of `settings`.
    void setPresetSettings(const QString& presetUrl, const MemorySettings& settings);

    QString documentName() const override;
    int isModified() const override;
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    // The global settings and the preset only.
    void saveAsTemplate(AbstractArchive* destination, ResourceList* resources, const Object& material) override;
    void markSaved(AbstractArchive* archive) override;

    const MemorySettings& settings() const { return settings_; }

private:
    void upgrade();
    void write(AbstractArchive* destination, const MemorySettings& store) const;
    // The absolute folder of the project file when the project is a local file; empty otherwise.
    QString projectFolder() const;

    QPointer<K7PaintProject> project_;
    MemorySettings settings_;
};

} // namespace Qvx
