#pragma once

// The root item of every plug-in's "main.qml" (QML type `LimnexPlugin` of "Limnex" 1.0): the plug-in's link to
// the life of the application. It re-emits the core application's, the application state's and the map
// exporter's events as its own signals, ticks at the interval the plug-in chooses, and runs the local JSON
// server with the route "/run.json" on the port the plug-in gives (loopback only, gated as the server is).
//
// Main thread only: the relays run inside their senders' emissions.

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"

#include <QMap>
#include <QQuickItem>
#include <QVariantMap>
#include <memory>

namespace Qvx {

class K7Event;

class PluginItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int tickIntervalMS READ tickIntervalMS WRITE setTickIntervalMS)
    Q_PROPERTY(int jsonServerPort READ jsonServerPort WRITE setJsonServerPort)
    // The port of the application's own remote-scripting server (the default plug-in listens there).
    Q_PROPERTY(int remoteScriptingPort READ remoteScriptingPort CONSTANT)

public:
    explicit PluginItem(QQuickItem* parent = nullptr);
    ~PluginItem() override;

    int tickIntervalMS() const;
    // -1 stops ticking; another value (re)starts a coarse timer of that interval.
    void setTickIntervalMS(int interval);
    int jsonServerPort() const;
    // Every write replaces the server (the replaced one answers the requests it holds, the one that may be
    // making this write included); -1 leaves none. A port that cannot be listened on is logged on "Plugin".
    void setJsonServerPort(int port);

    // 60041, or the port in LIMNEX_REMOTE_SCRIPTING_PORT: a test run gives each application it starts a port of
    // its own, which nothing else on the machine reaches. A value that is no port in 1..65535 is ignored.
    static int remoteScriptingPort();

    // Whether the plug-in handles `configure`, so that its menu entry is worth enabling.
    bool hasConfigureReceiver() const;

    // The export maps as plug-ins see them: the stack's display name ("texture set" or "texture set/label")
    // to the non-empty output paths, a later equal name replacing an earlier one.
    static QVariantMap exportMapsToVariant(const QMap<Object, ExportedMaps>& maps);

signals:
    void tick();
    void configure();
    void applicationStarted();
    void newProjectCreated();
    void projectOpened();
    void projectAboutToClose();
    void projectAboutToSave(QString destination_url);
    void projectSaved();
    void computationStatusChanged(bool isComputing);
    void exportAboutToStart(QVariantMap maps);
    void exportFinished(int status, QVariantMap maps);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void onProjectOpened(int flags);
    void onEventPosted(const K7Event* event);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
