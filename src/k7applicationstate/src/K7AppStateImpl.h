/*
 * Holds the values that `K7AppState` reads and writes directly, next to the watchers that report
 * document changes. Watcher signals arrive at the slots, which renew dependent watchers or emit
 * through `owner`.
 */
#pragma once

#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/InstancesInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QUndoStack>
#include <memory>
#include <string>

namespace Qvx {

class MaterialMapsWatcher;
class ObjectMemberWatcher;
class ObjectWatcher;

// The private side of K7AppState: the stored values and the watchers of the document, whose signals
// arrive at its slots.
class K7AppState::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(K7AppState* owner);
    // Must be defined where the watcher types are complete, because the `unique_ptr` members
    // cannot delete types that are only declared here.
    ~Impl() override;

    // Not owned; the owner holds this object and so outlives it.
    K7AppState* owner;
    Object document;
    std::unique_ptr<PaintData::InstancesInfo> instancesInfo;
    QString sceneUrl;
    float uiSceneScale = 1.0f;
    std::unique_ptr<ObjectMemberWatcher> channelsMemberWatcher;
    QList<std::shared_ptr<ObjectWatcher>> channelWatchers;
    std::unique_ptr<MaterialMapsWatcher> mapsWatcher;
    // Keyed by material uid, so watchers can be carried over when the list changes.
    QMap<quint64, std::shared_ptr<ObjectMemberWatcher>> shaderWatchers;
    std::unique_ptr<ObjectMemberWatcher> materialsWatcher;
    MaterialHandles selectedMaterials;
    Object editedStack;
    Object editionTarget;
    Object editedAction;
    QUndoStack undoStack;
    Object selectionNode;
    Object colorProfileData;
    ResourceShaderFetcher* resourceShaderFetcher = nullptr;
    bool forcedModified = false;

public slots:
    void onStackChannelsListChanged();
    void onMaterialsListChanged();
    void onShaderIdChanged(const std::string& member, const Qvx::Object& material);
};

} // namespace Qvx
