/*
 * Lets the shelf's code run against an agent that lives in memory. A test sets the agent's flags
 * and shelves, triggers an action, and then compares the recorded calls, the log of selected
 * resources or a menu flattened to strings. The fixture installs the agent for the length of one
 * test and resets the application state at both ends, so nothing selected or posted carries over.
 * Resources made through it stay alive until its destructor releases them.
 */
#pragma once

// A recording shelf agent with scripted answers, a recording upload, and a fixture with a shelf context, the
// previews manager and the shelf's undo stack.

#include "data/src/DataContext.h"
#include "datapreset/src/DataPreset.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7paint/tests/ModalAnswers.h"
#include "previews/src/PreviewsManager.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/tests/ShelfTestSupport.h"
#include "shelf/src/IResourceUpload.h"
#include "shelf/src/ResourceActions.h"
#include "shelfagent/src/IShelfAgent.h"
#include "toolpreset/tests/ToolPresetTestSupport.h"

#include <QAction>
#include <QUndoStack>
#include <QWidgetAction>
#include <map>

namespace Qvx::ShelfTest {

// Installs itself as the process-wide agent for as long as it lives, and clears that slot at the
// end without restoring an earlier agent, so use one at a time. Calls that change something are
// logged as one line each, in order; plain queries are not logged.
class FakeShelfAgent : public IShelfAgent
{
public:
    FakeShelfAgent() { setShelfAgent(this); }
    ~FakeShelfAgent() override { setShelfAgent(nullptr); }

    bool isWritable(const AbstractResource*) override { return writable; }
    bool canEditMetaData(AbstractResource*) override { return editableMetaData; }
    // Leaves the preset untouched; the flag alone decides which outcome the caller sees.
    bool deletePreset(DataPreset* preset) override
    {
        calls << QStringLiteral("delete %1").arg(preset->name());
        return deleteSucceeds;
    }
    bool restorePreset(DataPreset* preset) override
    {
        calls << QStringLiteral("restore %1").arg(preset->name());
        return restoreSucceeds;
    }
    // The content really is applied here, so a test can read it back from the preset.
    void updatePreset(DataPreset* preset, const Object& content) override
    {
        calls << QStringLiteral("update %1").arg(preset->name());
        preset->setData(content);
    }
    // Logs the old and the new name but does not rename, so the preset still answers to its old
    // name.
    void renamePreset(DataPreset* preset, const QString& name) override
    {
        calls << QStringLiteral("rename %1 %2").arg(preset->name(), name);
    }
    QStringList userShelfNames(int kindMask) override
    {
        // The shelf is expected to ask for this one kind; another mask fails the test but still
        // gets the full list.
        EXPECT_EQ(kindMask, 1);
        QStringList names;
        for (const auto& [name, path] : shelves)
            names << name;
        return names;
    }
    std::optional<ShelfInfo> shelfInfo(const QString& name) override
    {
        auto it = shelves.find(name);
        if (it == shelves.end())
            return std::nullopt;
        return ShelfInfo { name, it->second, 1, std::nullopt };
    }
    void removeShelf(const QString& name) override
    {
        calls << QStringLiteral("remove %1").arg(name);
        shelves.erase(name);
    }
    // Adding a known name replaces its folder, and the call reports success in each case.
    bool addShelf(const QString& name, const QString& folder, bool crawl) override
    {
        calls << QStringLiteral("add %1 %2%3").arg(name, folder, crawl ? QStringLiteral(" crawl") : QString());
        shelves[name] = folder;
        return true;
    }
    void setWritableShelf(const QString& name) override { calls << QStringLiteral("default %1").arg(name); }

    bool writable = true;
    bool editableMetaData = true;
    bool deleteSucceeds = true;
    bool restoreSucceeds = true;
    // Sorted by name, which gives the listed names, and calls made by walking them, a fixed order.
    std::map<QString, QString> shelves;
    QStringList calls;
};

// The resources the shelf asks the application state to select.
struct SelectionLog
{
    SelectionLog()
    {
        // The lambda captures this and the connection has no receiver object that would end it, so
        // the destructor must disconnect. The log must not be copied or moved for the same reason.
        connection = QObject::connect(K7AppState::instance(), &K7AppState::eventPosted, [this](const K7Event* event) {
            if (auto* select = dynamic_cast<const SelectResourcesEvent*>(event))
                for (AbstractResource* resource : select->resources)
                    selected << resource->name();
        });
    }
    ~SelectionLog() { QObject::disconnect(connection); }
    QStringList selected;
    QMetaObject::Connection connection;
};

// The menu as a line: "|" a separator, "[pane]" the properties pane, "(off)" a disabled entry.
inline QStringList menuOf(const ResourceActions::ActionList& actions)
{
    QStringList entries;
    for (const auto& action : actions) {
        // A QWidgetAction is a QAction too, so it has to be recognised before the plain text
        // entry. A disabled "Delete" comes out as "Delete(off)".
        if (action->isSeparator())
            entries << QStringLiteral("|");
        else if (qobject_cast<QWidgetAction*>(action.get()))
            entries << QStringLiteral("[pane]");
        else
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return entries;
}

// Returns the first entry with exactly this text, or null. The pointer does not own the action, so
// keep the list alive while using it.
inline QAction* findAction(const ResourceActions::ActionList& actions, const QString& text)
{
    for (const auto& action : actions)
        if (action->text() == text)
            return action.get();
    return nullptr;
}

struct ShelfFixture : ResourcesTest::ShelfFixture
{
    ShelfFixture()
    {
        ToolPresetTest::registerClasses();
        registerLayersPresetClasses();
        K7AppState::resetInstance();
    }
    ~ShelfFixture() override
    {
        // Undo commands may refer to resources, so they go while the owners still hold these. The
        // explicit order is needed because members are destroyed in reverse, which would release
        // the owners, declared last, before the undo stack.
        undoStack.clear();
        K7AppState::resetInstance();
        owners.clear();
    }

    // Takes over a newly created resource and returns the plain pointer, which is valid until the
    // fixture is destroyed.
    template <typename T> T* own(T* resource)
    {
        owners.push_back(std::make_unique<Owner<AbstractResource>>(ownResource<AbstractResource>(resource)));
        return resource;
    }
    ResourcePreset* brushPreset(const QString& name)
    {
        auto* preset = own(new ResourcePreset(
            name, ToolPresetTest::makeTool(document, "DataActionPaint"), DataToolPresetType(2), shelf));
        // The preset is returned already loaded, unlike one from layersPreset().
        load(*preset);
        return preset;
    }
    // Builds the smallest group used here: a label and an empty layer stack. The label is "Rust"
    // whatever name the preset gets, which keeps the two distinguishable.
    ResourceLayersPreset* layersPreset(const QString& name)
    {
        Object group = document.createObject("DataLayerGroup");
        group.setPrimitive("label", Primitive(PaintData::ByteArray("Rust")));
        group.setObject("subStack", document.createObject("DataStackLayers"));
        auto* preset = own(new ResourceLayersPreset(name, group, shelf));
        return preset;
    }

    DataContext document;
    FakeShelfAgent agent;
    PreviewsManager_ previews;
    QUndoStack undoStack;
    std::vector<std::unique_ptr<Owner<AbstractResource>>> owners;
};

} // namespace Qvx::ShelfTest
