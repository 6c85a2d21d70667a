#include "k7script/src/PluginItem.h"

#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/MapExporter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7script/src/HttpJsonServer.h"
#include "k7script/src/RemoteScriptRoute.h"
#include "k7script/src/ScriptConstants.h"
#include "log/src/LogManager.h"
#include "utils/src/SignalConnections.h"

#include <QQmlEngine>
#include <QTimerEvent>
#include <typeinfo>

namespace Qvx {

struct PluginItem::Impl_
{
    int tickInterval = -1;
    int timerId = -1;
    int jsonServerPort = -1;
    // A child of the item; a replaced one retires and goes once its requests are answered.
    NetUtils::HttpJsonServer* server = nullptr;
};

PluginItem::PluginItem(QQuickItem* parent)
    : QQuickItem(parent)
    , impl_(std::make_unique<Impl_>())
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    // applicationStarted, projectAboutToClose, projectAboutToSave(QString) and projectSaved.
    connectSignalsByName(core, this);
    connect(core, &K7CoreApplication_::projectOpened, this,
        [this](const ProjectOpenedFlags& flags) { onProjectOpened(flags); });
    connect(
        K7AppState::instance(), &K7AppState::eventPosted, this, [this](const K7Event* event) { onEventPosted(event); });
    MapExporter* exporter = MapExporter::instance();
    connect(exporter, &MapExporter::exportAboutToStart, this,
        [this](const QMap<Object, ExportedMaps>& maps) { emit exportAboutToStart(exportMapsToVariant(maps)); });
    connect(exporter, &MapExporter::exportFinished, this, [this](int status, const QMap<Object, ExportedMaps>& maps) {
        emit exportFinished(status, exportMapsToVariant(maps));
    });
}

PluginItem::~PluginItem() = default;

int PluginItem::tickIntervalMS() const
{
    return impl_->tickInterval;
}

void PluginItem::setTickIntervalMS(int interval)
{
    impl_->tickInterval = interval;
    if (impl_->timerId != -1) {
        killTimer(impl_->timerId);
        impl_->timerId = -1;
    }
    if (interval != -1)
        impl_->timerId = startTimer(interval, Qt::CoarseTimer);
}

int PluginItem::jsonServerPort() const
{
    return impl_->jsonServerPort;
}

void PluginItem::setJsonServerPort(int port)
{
    impl_->jsonServerPort = port;
    // The write may come from a script that this very server runs (a remote script setting `jsonServerPort`),
    // so the old server is not destroyed here: it answers that request first.
    if (impl_->server) {
        impl_->server->retire();
        impl_->server = nullptr;
    }
    if (port == -1)
        return;
    impl_->server = new NetUtils::HttpJsonServer(this);
    NetUtils::HttpJsonServer::Routes routes;
    routes.insert(remoteScriptPath(), [this](const NetUtils::HttpJsonServerRequest& request) {
        QQmlEngine* engine = qmlEngine(this);
        if (!engine)
            return NetUtils::HttpResponse {};
        return runJson(*engine, this, request);
    });
    if (!impl_->server->start(port, routes))
        logDebugError(kPluginLog).noquote()
            << QStringLiteral("JSON server failed to start on port %1; please check if the port is not already used "
                              "by an other plugin or an other program.")
                   .arg(port);
}

int PluginItem::remoteScriptingPort()
{
    constexpr int kDefaultPort = 60041;
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("LIMNEX_REMOTE_SCRIPTING_PORT", &ok);
    return ok && port > 0 && port <= 65535 ? port : kDefaultPort;
}

bool PluginItem::hasConfigureReceiver() const
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&PluginItem::configure);
    return isSignalConnected(signal);
}

QVariantMap PluginItem::exportMapsToVariant(const QMap<Object, ExportedMaps>& maps)
{
    QVariantMap out;
    for (auto entry = maps.cbegin(); entry != maps.cend(); ++entry) {
        QVariantList paths;
        for (const ExportedMap& map : entry.value())
            if (!map.filePath.isEmpty())
                paths << map.filePath;
        out.insert(MaterialStackPresenter(entry.key()).displayName(QStringLiteral("/")), paths);
    }
    return out;
}

void PluginItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == impl_->timerId)
        emit tick();
}

void PluginItem::onProjectOpened(int flags)
{
    if (flags == 0)
        emit newProjectCreated();
    emit projectOpened();
}

void PluginItem::onEventPosted(const K7Event* event)
{
    if (event && typeid(*event) == typeid(PaintEngineStatusEvent))
        emit computationStatusChanged(static_cast<const PaintEngineStatusEvent*>(event)->computing);
}

} // namespace Qvx
