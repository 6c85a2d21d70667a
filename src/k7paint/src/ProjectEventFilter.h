#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace Qvx {

// Opens files handed to the application from outside: the system's open requests and single files dragged
// onto any of its windows. A project file goes to project management's openProject; a mesh goes to mesh
// import's onEditMeshSettings while a project is loaded, else to project management's newProject (a locked
// project refuses meshes); anything else, several files, and drags while a modal window is up pass on. An open
// request while a project is open starts another instance on that file. Installed on the application object
// by its constructor; main thread only.
class ProjectEventFilter : public QObject
{
    Q_OBJECT

public:
    ProjectEventFilter(QObject* meshImport, QObject* projectManagement);
    ~ProjectEventFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // How another instance is started (program, arguments); QProcess::startDetached by default.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    static void setLauncher(Launcher launcher);

private:
    QPointer<QObject> meshImport_;
    QPointer<QObject> projectManagement_;
};

} // namespace Qvx
