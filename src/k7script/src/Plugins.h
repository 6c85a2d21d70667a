#pragma once

// The plug-in manager: finds the user's QML plug-ins (folders holding "main.qml") in the user plug-ins folder,
// loads each enabled one into a script engine of its own, remembers across sessions which are enabled (group
// "plugins" of the settings, keyed by the plug-in's URL), installs the plug-ins that ship with the application
// and builds the "Plugins" menu. It owns the script-services registry while it lives.
//
// Main thread only: construction, menu actions, scans, loading and unloading.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QMenu;

namespace Qvx {

class PluginItem;
struct VersionNumber;

class Plugins : public QObject
{
    Q_OBJECT

public:
    // `applicationPluginsFolder`: where the shipped plug-ins are; empty for "application_plugins" in the
    // application's "resources" folder.
    explicit Plugins(const QString& applicationPluginsFolder = QString());
    // Unloads every plug-in (storing whether it was loaded), then destroys the script-services registry.
    ~Plugins() override;

    // Adds the plug-in as the folder scan does and loads it, whatever its stored state (reloading it when it
    // was loaded already). An empty name gives no sub-menu.
    void addPlugin(const QUrl& url, const QString& name);
    // Scans the user plug-ins folder again: its plug-ins are unloaded and the ones found now loaded.
    void reloadPluginsFolder();

    // The "Plugins" menu, in front of Help when there is a main window.
    QMenu* menu() const;
    // The root item of the loaded plug-in named `name` (case ignored); null when it is not loaded.
    PluginItem* rootItem(const QString& name) const;
    // Loads, reloads or unloads the plug-in named `name` (case ignored); false when there is none.
    bool setEnabled(const QString& name, bool enable);

    // "plugins" in the application's documents folder, created when first asked for; cached for the process.
    static QString userPluginsFolder();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The top-level object of a "plugin.json"; empty when it cannot be read, and logged on "Plugins" when it is
// not JSON.
QJsonObject readPluginJson(const QString& path);
// The "version" of that file.
VersionNumber readPluginVersion(const QString& path);
// The about box's rich text for a plug-in and its metadata.
QString pluginAboutText(const QString& name, const QJsonObject& metadata);

} // namespace Qvx
