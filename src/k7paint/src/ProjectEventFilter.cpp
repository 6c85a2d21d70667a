/*
 * Takes files handed over by the system or dropped on a window, as an event filter on the
 * application object, so it sees events before their receivers do. An open request is acted on at
 * once and consumed. A drag is judged afresh on enter, move and drop, from its single URL and the
 * project state, and only the drop passes the file on, through a queued call. The targets are
 * known only as QObjects whose slots are called by name, so openProject, newProject and
 * onEditMeshSettings must stay invokable with one QUrl.
 */
#include "k7paint/src/ProjectEventFilter.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "resources/src/importer/MeshFormats.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

namespace Qvx {

namespace {

// One launcher for the whole process, built on first use, so that setLauncher works before any
// filter exists.
ProjectEventFilter::Launcher& launcher()
{
    static ProjectEventFilter::Launcher launch = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return launch;
}

enum class DroppedKind
{
    Other,
    Project,
    Mesh,
};

DroppedKind kindOf(const QUrl& url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (name.endsWith(QStringLiteral(".tlp"), Qt::CaseInsensitive))
        return DroppedKind::Project;
    // Only the text after the last dot counts: "crate.v2.FBX" gives "FBX", compared without regard
    // to case. The file itself is not opened.
    const QString suffix = name.split(QLatin1Char('.')).last();
    if (supportedMeshSuffixes().contains(suffix, Qt::CaseInsensitive))
        return DroppedKind::Mesh;
    return DroppedKind::Other;
}

// Queued, so that the drop's handling returns before any dialog opens; nothing when the target is gone.
void request(QObject* target, const char* slot, const QUrl& url)
{
    if (target)
        QMetaObject::invokeMethod(target, slot, Qt::QueuedConnection, Q_ARG(QUrl, url));
}

} // namespace

ProjectEventFilter::ProjectEventFilter(QObject* meshImport, QObject* projectManagement)
    : meshImport_(meshImport)
    , projectManagement_(projectManagement)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ProjectEventFilter::~ProjectEventFilter()
{
    // The application object may already be gone when the filter is destroyed; instance() is null
    // then.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void ProjectEventFilter::setLauncher(Launcher launch)
{
    // An empty function brings the default back, since calling an empty std::function would throw.
    launcher() = launch ? std::move(launch) : [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

bool ProjectEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    using App = K7CoreApplication_;
    const App::State state = App::instance()->state();
    if (event->type() == QEvent::FileOpen) {
        auto* open = static_cast<QFileOpenEvent*>(event);
        // In a state other than closed, a locked project included, the file goes to another
        // instance.
        if (state == App::PROJECT_CLOSED) {
            if (projectManagement_)
                QMetaObject::invokeMethod(
                    projectManagement_, "openProject", Qt::DirectConnection, Q_ARG(QUrl, open->url()));
        } else {
            launcher()(QCoreApplication::applicationFilePath(), { open->file() });
        }
        return true;
    }
    const QEvent::Type type = event->type();
    if (QApplication::activeModalWidget()
        || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return QObject::eventFilter(watched, event);
    // Enter and move events are drop events too.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!data || data->urls().size() != 1)
        return QObject::eventFilter(watched, event);
    const QUrl url = data->urls().first();
    const DroppedKind kind = kindOf(url);
    // Enter and move run the same test as the drop, so the cursor shows beforehand whether the
    // file will be taken.
    const bool accepted = kind == DroppedKind::Project
        || (kind == DroppedKind::Mesh && (state == App::PROJECT_CLOSED || state == App::PROJECT_LOADED));
    if (!accepted)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Drop) {
        if (kind == DroppedKind::Project)
            request(projectManagement_, "openProject", url);
        else if (state != App::PROJECT_CLOSED)
            request(meshImport_, "onEditMeshSettings", url);
        else
            request(projectManagement_, "newProject", url);
    }
    drop->acceptProposedAction();
    event->accept();
    // Consumed, so that the widget under the cursor does not handle the same drop as well.
    return true;
}

} // namespace Qvx
