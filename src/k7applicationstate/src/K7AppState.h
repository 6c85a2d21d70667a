#pragma once

#include "data/src/Object.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

class QUndoStack;

namespace Qvx {

class DataContext;
class K7Event;
class ResourceShaderFetcher;

namespace PaintData {
class DataMaterial;
class InstancesInfo;
} // namespace PaintData

// What the user interface is editing: the open paint document, the selected texture sets, the edited
// layer stack, the edition target, the edited action, the selection node, the colour-profile data, the
// scene URL and the viewport's interface scale. It stores what the deciding parts set, keeps what depends
// on the edited stack consistent, owns the project's undo stack and carries posted events.
//
// GUI thread only; every signal goes out by direct connection.
class K7AppState : public QObject
{
    Q_OBJECT

public:
    struct MaterialHandle
    {
        Object object;
        PaintData::DataMaterial* material = nullptr;
    };
    using MaterialHandles = QVector<MaterialHandle>;
    // A handle of a texture set object; a null or untyped object gives a null instance.
    static MaterialHandle materialHandle(const Object& material);

    static K7AppState* instance();
    // Puts the application state back as at start-up, without signals (tests).
    static void resetInstance();

    K7AppState();
    ~K7AppState() override;

    Object document() const;
    // Throws DataException "Null object access" without a document.
    DataContext* documentRoot() const;
    bool hasDocument() const;
    QUndoStack* undoStack() const;
    // The project's undo stack for an object of the open document; null under a selection node, outside
    // the document and for null or detached objects.
    QUndoStack* undoStackFor(const Object& object) const;
    bool isModified() const;
    Object editedStack() const;
    Object editionTarget() const;
    Object editedAction() const;
    Object selectionNode() const;
    Object colorProfileData() const;
    Object editedMaterial() const;
    bool isEditionTargetEditedAction() const;
    const MaterialHandles& selectedMaterials() const;
    Object materialByUid(quint64 uid) const;
    QString sceneUrl() const;
    float uiSceneScale() const;
    ResourceShaderFetcher* resourceShaderFetcher() const;
    bool isColorProfileEnabled() const;
    bool isEditedStackChannelColor(int channelTypes) const;
    bool isEditedStackChannelFloat(int channelTypes) const;
    PaintData::InstancesInfo& instancesInfo();

    void setDocument(const Object& root);
    void setSelectedMaterials(const MaterialHandles& materials);
    void setEditedStack(const Object& stack);
    void setEditionTarget(const Object& target);
    void setEditedAction(const Object& action);
    void setEditedActionAndTarget(const Object& action);
    void setSelectionNode(const Object& selection);
    void setColorProfileData(const Object& data);
    void setSceneUrl(const QString& url);
    void setUiSceneScale(float scale);
    void setResourceShaderFetcher(ResourceShaderFetcher* fetcher);
    void setModified();
    void markSaved();
    // Every listener has run when it returns; the event stays the caller's.
    void postEvent(const K7Event* event);

    class Impl;

signals:
    void documentChanged();
    void sceneUrlChanged(QString url);
    void uiSceneScaleChanged(float scale);
    void selectedMaterialsChanged(Qvx::K7AppState::MaterialHandles target);
    void editedStackAboutToChange();
    void editedStackChanged(Qvx::Object target);
    void stackChannelsListChanged();
    void editionTargetChanged(Qvx::Object target);
    void editedActionChanged(Qvx::Object action);
    void selectionNodeChanged(Qvx::Object selection);
    void eventPosted(const Qvx::K7Event* event);
    void editedMaterialMeshMapChanged();
    void materialShaderChanged(Qvx::Object material);
    void colorProfileDataChanged(Qvx::Object colorProfileData);

private:
    void rebuildChannelWatchers();
    bool editedStackChannelFormat(int channelTypes, int* format) const;

    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::K7AppState::MaterialHandles)
