#include "painteditor/src/PaintEntitiesModel.h"

#include "engines/ecs/src/TypeIndex.h"
#include "painteditor/src/PaintEditorEntities.h"

#include <QString>
#include <vector>

namespace Qvx {

namespace {

// Fills a model top-down. `items` is the path of open items, the invisible root first; `counters` holds one
// entry per open item below the root: -1 for an object or a list element (named children), else the next
// element index of a list.
class EntityModelBuilder
{
public:
    EntityModelBuilder()
        : model_(std::make_unique<QStandardItemModel>())
    {
        items_.push_back(model_->invisibleRootItem());
    }

    void beginObject(const QString& name) { begin(name, -1); }
    void beginList(const QString& name) { begin(name, 0); }
    void end()
    {
        items_.pop_back();
        counters_.pop_back();
    }

    // The entity's id and the names of its components and tags. In a list it first opens the next numbered
    // element, which the caller ends once the record's children are in; the answer says whether it did.
    bool visitEntity(const ecs::ScopedEntity& entity)
    {
        const bool element = !counters_.empty() && counters_.back() != -1;
        if (element) {
            const int index = counters_.back()++;
            begin(QString::number(index), -1);
        }
        addLeaf(QStringLiteral("id: %1").arg(entity.entity()));
        QStandardItem* components = addLeaf(QStringLiteral("components"));
        if (const ecs::World* world = entity.world()) {
            const ecs::Registry& registry = world->registry;
            for (std::size_t index = 0; index < registry.poolCount(); ++index) {
                const ecs::PoolBase* pool = registry.pool(index);
                if (pool && pool->has(entity.entity()))
                    components->appendRow(item(typeName(ecs::componentTypeNames(), index)));
            }
            for (const std::uint32_t index : registry.tagsOwnedBy(entity.entity()))
                components->appendRow(item(typeName(ecs::tagTypeNames(), index)));
        }
        return element;
    }

    void addReference(const ecs::ScopedEntity& entity)
    {
        addLeaf(QStringLiteral("ref: id( %1 )").arg(entity.entity()));
    }

    QStandardItem* addLeaf(const QString& text)
    {
        QStandardItem* added = item(text);
        items_.back()->appendRow(added);
        return added;
    }

    // An object `name` holding the reference to the record, when there is one.
    template <typename Record> void addReferenceObject(const QString& name, const Record* record)
    {
        if (!record)
            return;
        beginObject(name);
        addReference(record->entity);
        end();
    }
    // A list `name` holding one reference per record.
    template <typename Record> void addReferenceList(const QString& name, const std::vector<Record*>& records)
    {
        beginList(name);
        for (const Record* record : records)
            addReference(record->entity);
        end();
    }

    std::unique_ptr<QStandardItemModel> take() { return std::move(model_); }

private:
    static QStandardItem* item(const QString& text)
    {
        auto* created = new QStandardItem(text);
        created->setEditable(false);
        return created;
    }

    // The name at `index`, read under the table's mutex; an index the table lacks gives an empty name.
    static QString typeName(const ecs::TypeTable& table, std::size_t index)
    {
        return QString::fromStdString(table.name(index));
    }

    void begin(const QString& name, int counter)
    {
        items_.push_back(addLeaf(name));
        counters_.push_back(counter);
    }

    std::unique_ptr<QStandardItemModel> model_;
    std::vector<QStandardItem*> items_;
    std::vector<int> counters_;
};

} // namespace

std::unique_ptr<QStandardItemModel> buildEntityModel(const ApplicationEntity& application)
{
    // The builder owns the model until the end: an exception midway deletes the half-built one.
    EntityModelBuilder b;
    // Visits a record and ends its list element after `children` added what it holds.
    auto record = [&b](const ecs::ScopedEntity& entity, auto&& children) {
        const bool element = b.visitEntity(entity);
        children();
        if (element)
            b.end();
    };
    auto nothing = [] {};

    b.beginObject(QStringLiteral("application"));
    record(application.entity, nothing);
    if (const ProjectEntity* project = application.project.get()) {
        b.beginObject(QStringLiteral("project"));
        record(project->entity, nothing);
        if (const SceneEntity* scene = project->scene.get()) {
            b.beginObject(QStringLiteral("scene"));
            record(scene->entity, nothing);
            b.beginList(QStringLiteral("meshes"));
            for (const MeshEntity& mesh : scene->meshes)
                record(mesh.entity, [&] { b.addReferenceObject(QStringLiteral("uv_tile"), mesh.tile); });
            b.end();
            b.end();
        }
        b.beginList(QStringLiteral("texture_sets"));
        for (const TextureSetEntity& textureSet : project->textureSets)
            record(textureSet.entity, [&] {
                b.beginList(QStringLiteral("uv_tiles"));
                for (const UVTileEntity& tile : textureSet.tiles)
                    record(tile.entity, [&] { b.addReferenceList(QStringLiteral("meshes"), tile.meshes); });
                b.end();
                b.addReferenceObject(QStringLiteral("shader"), textureSet.shader);
            });
        b.end();
        b.beginList(QStringLiteral("shaders"));
        for (const ShaderEntity& shader : project->shaders)
            record(shader.entity, [&] { b.addReferenceList(QStringLiteral("texture_sets"), shader.textureSets); });
        b.end();
        b.end();
    }
    b.end();
    return b.take();
}

} // namespace Qvx
