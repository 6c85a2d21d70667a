/*
 * Lays out the facts about one resource as a two-column form and lets the user rename a preset in
 * place. The constructor does nearly all the work: it picks the editable or the fixed name, copies
 * the graph's facts under a read lock, sorts the resource's tags by kind and hands each text to a
 * small row-building lambda. Nothing refreshes the rows later. Afterwards only the name editor is
 * active; its slot cleans the text and asks the shelf agent to rename. The resource is held weakly
 * in Impl_, so the slot has to check that it still exists.
 */
#include "shelf/src/ResourceView.h"

#include "datapreset/src/DataPreset.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/Style.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "resourcesdb/src/Record.h"
#include "shelfagent/src/IShelfAgent.h"
#include "tavrelair/src/GraphDesc.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace Qvx {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("ResourceView", text);
}

// Copies of the graph's texts, so that the form can be filled after the lock is released. A field
// left empty hides its row.
struct GraphFacts
{
    QString author;
    QString authorUrl;
    QString description;
    QString physicalSize;
};

GraphFacts graphFacts(AbstractResource* resource)
{
    GraphFacts facts;
    auto* graph = qobject_cast<ResourceTavrel*>(resource);
    if (!graph)
        return facts;
    // The description is read only if the lock was obtained and the graph is loaded. Otherwise the
    // facts stay empty, as they do for a resource that is no graph.
    ResourceLockGuard guard(ResourceLockGuard::Read, graph);
    if (!guard.isLocked() || !graph->isLoaded())
        return facts;
    const TavrelAir::GraphDesc& desc = graph->graphDesc();
    facts.author = QString::fromUtf8(desc.author.c_str(), int(desc.author.size()));
    facts.authorUrl = QString::fromUtf8(desc.authorUrl.c_str(), int(desc.authorUrl.size()));
    facts.description = QString::fromUtf8(desc.description.c_str(), int(desc.description.size()));
    const float* size = desc.physicalSize;
    // One zero extent makes the product zero and the whole size counts as not given. Extents 10,
    // 20 and 2.5 give "10x20x2.5", while 10, 20 and 0 give no text and so no row.
    if (size[0] * size[1] * size[2] != 0.0f)
        facts.physicalSize = QStringLiteral("%1x%2x%3")
                                 .arg(double(size[0]), 0, 'g', -1)
                                 .arg(double(size[1]), 0, 'g', -1)
                                 .arg(double(size[2]), 0, 'g', -1);
    return facts;
}

} // namespace

// The two widgets belong to their Qt parents and are only pointed at here. Both exist whatever the
// resource is, and the constructor hides one of them.
struct ResourceView::Impl_
{
    QPointer<AbstractResource> resource;
    QLabel* name = nullptr;
    QLineEdit* editableName = nullptr;
};

ResourceView::ResourceView(AbstractResource* resource, QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->resource = resource;
    setWindowTitle(translated("Preset"));
    setMinimumWidth(230);
    resize(574, 332);

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setContentsMargins(2, 2, 2, 4);
    auto* content = new QFrame(this);
    content->setObjectName(QStringLiteral("content"));
    outer->addWidget(content);
    auto* form = new QGridLayout(content);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setVerticalSpacing(4);
    form->setContentsMargins(4, 4, 4, 4);

    // Makes the caption in column 0 of a row. This lambda and the ones below capture locals by
    // reference, so they must not be kept beyond the constructor.
    auto label = [&](int row, const char* objectName, const char* text) {
        auto* made = new QLabel(translated(text), content);
        made->setObjectName(QLatin1String(objectName));
        form->addWidget(made, row, 0);
        return made;
    };

    label(0, "label_name", "Name");
    auto* nameLayout = new QHBoxLayout();
    nameLayout->setObjectName(QStringLiteral("horizontalLayout"));
    impl_->name = new QLabel(content);
    impl_->name->setObjectName(QStringLiteral("name"));
    impl_->editableName = new QLineEdit(content);
    impl_->editableName->setObjectName(QStringLiteral("editableName"));
    impl_->editableName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Label and editor share one grid cell, of which only one is visible later.
    nameLayout->addWidget(impl_->name);
    nameLayout->addWidget(impl_->editableName);
    form->addLayout(nameLayout, 0, 1);

    // One value row: the text is also the tool tip, and an empty text hides the row.
    auto valueRow = [&](int row, const char* labelName, const char* labelText, QWidget* value, const QString& text,
                        const std::function<void(const QString&)>& show) {
        QLabel* rowLabel = label(row, labelName, labelText);
        form->addWidget(value, row, 1);
        // The setter is passed in because the value may be a QLabel or an ElidedLabel, which are
        // handled here only as QWidget.
        show(text);
        value->setToolTip(text);
        rowLabel->setVisible(!text.isEmpty());
        value->setVisible(!text.isEmpty());
    };
    auto plain = [&](const char* objectName, const QString& initial = QString()) {
        auto* made = new QLabel(initial, content);
        made->setObjectName(QLatin1String(objectName));
        return made;
    };

    // The name: editable for a preset on a writable shelf.
    auto* preset = dynamic_cast<DataPreset*>(resource);
    IShelfAgent* agent = shelfAgent();
    // A null resource gives a null preset and therefore takes the read-only branch, which copes
    // with null.
    const bool editable = preset && agent && agent->isWritable(resource);
    if (editable) {
        // The editor starts from name(), which the slot compares with, whereas the read-only label
        // shows label().
        impl_->editableName->setText(resource->name());
        // The validator is owned by the editor. It restricts typing, and the slot still sanitises
        // the text, passing the same argument 2.
        impl_->editableName->setValidator(
            new QRegularExpressionValidator(allowedCharactersRegex(2), impl_->editableName));
        impl_->name->hide();
        connect(impl_->editableName, &QLineEdit::editingFinished, this, &ResourceView::on_editableName_editingFinished);
    } else {
        impl_->name->setText(resource ? resource->label() : QString());
        impl_->editableName->hide();
    }

    const GraphFacts facts = graphFacts(resource);
    QString path;
    QString category;
    QStringList tags;
    QStringList usages;
    if (resource) {
        // Category and path hold one value, so a later tag of the same kind replaces an earlier
        // one. Tags and usages are collected, and other kinds are ignored.
        for (const ResourcesDB::Tag& tag : ResourcesDB::buildTags(*resource)) {
            switch (tag.kind) {
            case 'c':
                category = tag.value;
                break;
            case 'p':
                path = tag.value;
                break;
            case 't':
                tags << tag.value;
                break;
            case 'u':
                usages << tag.value;
                break;
            default:
                break;
            }
        }
    }
    // Sorting makes the text independent of the order in which the tags arrive. Being case
    // sensitive, it puts capitals first: "metal" and "Wood" become "Wood, metal".
    usages.sort(Qt::CaseSensitive);
    tags.sort(Qt::CaseSensitive);

    // The placeholder never shows, because valueRow() replaces it at once and hides the row if
    // there are no usages.
    auto* usagesValue = plain("usages", QStringLiteral("UNKNOWN"));
    valueRow(1, "label_usages", "Usages", usagesValue, usages.join(QStringLiteral(", ")),
        [&](const QString& text) { usagesValue->setText(text); });
    auto* pathValue = new ElidedLabel(content);
    pathValue->setObjectName(QStringLiteral("path"));
    // Long paths lose their middle, so the start and the end stay readable; the tool tip has the
    // whole path.
    pathValue->setTextElideMode(Qt::ElideMiddle);
    valueRow(2, "label_path", "Path", pathValue, path, [&](const QString& text) { pathValue->setText(text); });
    // Row with a plain label as its value. The label is returned so that the caller can style it
    // further, as is done for the author's URL.
    auto textRow
        = [&](int row, const char* labelName, const char* labelText, const char* valueName, const QString& text) {
              QLabel* value = plain(valueName);
              valueRow(row, labelName, labelText, value, text, [&](const QString& shown) { value->setText(shown); });
              return value;
          };
    textRow(3, "label_category", "Category", "category", category);
    textRow(4, "label_tags", "Tags", "tags", tags.join(QStringLiteral(", ")));
    textRow(5, "label_author", "Author", "author", facts.author);
    Style::makeLinkLabel(textRow(6, "label_authorurl", "Author URL", "authorurl", facts.authorUrl));
    textRow(7, "label_physicalsize", "Physical size (in cm)", "physicalsize", facts.physicalSize);
    textRow(8, "label_description", "Description", "description", facts.description);
}

// Defined here because the unique_ptr needs the complete Impl_ to delete it, and the header only
// declares that type.
ResourceView::~ResourceView() = default;

void ResourceView::on_editableName_editingFinished()
{
    QString text = impl_->editableName->text();
    sanitizeFileName(text, 2, QStringLiteral("_"));
    // If the resource has been deleted the weak pointer is null, the cast gives null and nothing
    // happens. The signal also comes when the editor merely loses focus, so an unchanged name is
    // not sent on as a rename.
    auto* preset = dynamic_cast<DataPreset*>(impl_->resource.data());
    if (!preset || text == preset->name())
        return;
    if (IShelfAgent* agent = shelfAgent())
        agent->renamePreset(preset, text);
}

} // namespace Qvx
