#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Qvx {

class K7CoreApplication_;

// `qvx_.coreAppExt`: the project operations scripts reach beside the state machine of `qvx_.coreApp`:
// what the open project is, opening, saving (in place, under a new name, as a copy, as a template), creating
// a project from a mesh, and exporting its mesh. It never throws into the engine: a missing project reads as
// undefined, false, an error text or an empty text. The saves need the locked state; `qvx.project` locks
// around them. Project URLs are file URLs: a plain path is refused rather than saved in place.
//
// Main thread only, like the core application it follows.
class CoreAppWrapper : public QObject
{
    Q_OBJECT

public:
    enum SaveMode
    {
        INCREMENTAL = 0,
        FULL = 1,
    };
    Q_ENUM(SaveMode)

    explicit CoreAppWrapper(K7CoreApplication_* core, QObject* parent = nullptr);
    ~CoreAppWrapper() override;

    Q_INVOKABLE QJSValue projectArchiveUrl() const;
    Q_INVOKABLE QJSValue projectArchiveName() const;
    Q_INVOKABLE QJSValue needSaving() const;
    Q_INVOKABLE bool loadProject(const QString& projectUrl);
    Q_INVOKABLE bool save(int mode);
    Q_INVOKABLE bool save(const QString& projectUrl, int mode);
    Q_INVOKABLE bool saveCopy(const QString& projectUrl, int mode);
    Q_INVOKABLE QVariant saveTemplate(const QString& templateUrl, const QString& textureset);
    Q_INVOKABLE QVariant createProject(const QString& meshFile, const QStringList& meshMaps,
        const QString& templateFile, const QJSValue& projectSettings);
    Q_INVOKABLE QString originalMeshUrl() const;
    Q_INVOKABLE QString exportMesh(const QString& url);

private:
    QPointer<K7CoreApplication_> core_;
};

} // namespace Qvx
