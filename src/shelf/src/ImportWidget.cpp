/*
 * Lists files as rows, loads each on a pool thread and, on request, hands the loaded resources to
 * the session, the project or the default shelf. addPaths makes a list item and an ItemWidget per
 * file, and that widget's constructor starts the load. The item's data roles hold the row's path,
 * prefix and usage; filtering, sorting and importing read them there, while the widget shows and
 * edits them. A load reads a cancel flag inside its row, so a row is destroyed only after its load
 * was cancelled and waited for.
 */
#include "shelf/src/ImportWidget.h"

#include "image/src/Surface.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/StyleProperties.h"
#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "resourcesdb/src/Keywords.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "shelfagent/src/ShelfCrawlSupport.h"
#include "shelfagent/src/StandardFolders.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSharedPointer>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <algorithm>
#include <atomic>
#include <map>

namespace Qvx {

namespace {

// Shares one key space with the usage keywords in updateFilters, where its count overwrites an
// entry of the same name, so it must differ from every real keyword.
const QString kAllUsages = QStringLiteral("ALL_USAGES");
const QString kImportLog = QStringLiteral("Resource Import");
// Folders below the dropped one that are still read: the dropped folder and four levels under it.
constexpr int kMaxFolderDepth = 5;

// The state of a row, kept in its list item. A change made only in the row's widget would be lost
// to the filter and the import, which read these roles.
enum Roles
{
    PathRole = Qt::UserRole,
    DisplayNameRole = Qt::UserRole + 1,
    PrefixRole = Qt::UserRole + 2,
    UsageRole = Qt::UserRole + 3,
    // A plain pointer to the row's widget, which the item does not own. Read it through rowWidget.
    ItemWidgetRole = Qt::UserRole + 4,
};

// What a load hands back. QFuture gives out copies of its result, and the resource is held by a
// move-only pointer, so the struct travels behind a shared pointer: all copies see the same
// resource, and once one of them has moved it out it is gone for the others too.
struct LoadedFile
{
    std::unique_ptr<AbstractResource> resource;
    QString category;
};
using ImportLoadResult = QSharedPointer<LoadedFile>;

// The text shown for a keyword. An empty keyword is a row whose usage is not chosen yet; such rows
// are left out by do_import.
QString usageLabel(const QString& keyword)
{
    if (keyword.isEmpty())
        return QStringLiteral("undefined");
    if (keyword == kAllUsages)
        return QStringLiteral("All imported resources");
    return keyword;
}

// Worker thread: the file as a resource living on the GUI thread, or an empty result (cancelled, unreadable,
// or a loader that threw: nothing escapes to the GUI thread).
ImportLoadResult loadForImport(const QString& path, std::atomic<bool>& cancelRequested)
{
    // The result is never a null pointer; failure and cancellation show as a null resource inside
    // it.
    ImportLoadResult result(new LoadedFile);
    // The flag is looked at only here, before the work starts. A load already past this point runs
    // to its end, and whoever cancels it has to wait for that.
    if (cancelRequested.load())
        return result;
    try {
        result->resource = loadResourceFile(path, nullptr, nullptr);
        // An image resource reads its file only when first used: decode it once here, so that a file that only
        // carries an image suffix is reported now and not imported.
        if (qobject_cast<ResourceImage*>(result->resource.get())) {
            Image::Surface probe;
            if (!ResourceImage::loadImageFile(probe, ResourceUrl(QUrl::fromLocalFile(path), nullptr)))
                result->resource.reset();
        }
    } catch (...) {
        result->resource.reset();
    }
    if (result->resource) {
        // The category is read while the resource still belongs to this thread; importFinished
        // offers it as the row's prefix.
        result->category = result->resource->metaData(MetaDataKeys::resourceCategory()).toString();
        // Qt lets an object be moved only by the thread it lives in, so the worker has to push it
        // to the GUI thread; the GUI thread could not pull it over later.
        result->resource->moveToThread(QCoreApplication::instance()->thread());
    }
    return result;
}

class ResourceListWidgetItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    // Rows sort by the names they show (always strings); their item text stays empty.
    bool operator<(const QListWidgetItem& other) const override
    {
        return data(DisplayNameRole).toString() < other.data(DisplayNameRole).toString();
    }
};

// The visible part of a row: name, load state, prefix field and usage button. It owns the file's
// load. Edits are only signalled; Imp_ decides which rows they apply to and calls setPrefix or
// setUsage on each, this one included.
class ItemWidget : public QWidget
{
    Q_OBJECT

public:
    // The item must already carry PathRole and DisplayNameRole, since both are read here and the
    // load starts before the constructor returns.
    ItemWidget(QListWidgetItem* item, const QStringList& usages, QWidget* parent)
        : QWidget(parent)
        , item_(item)
        , usages_(usages.begin(), usages.end())
    {
        item_->setData(ItemWidgetRole, QVariant::fromValue(this));
        item_->setData(PrefixRole, QString());
        // A file with exactly one possible usage gets it at once. With none or several the usage
        // stays empty, shown as "undefined", until the user picks one.
        item_->setData(UsageRole, usages_.size() == 1 ? *usages_.begin() : QString());

        const QString displayName = item_->data(DisplayNameRole).toString();
        auto* name = new ElidedLabel(this);
        name->setText(displayName);
        name->setToolTip(displayName);
        name->setTextElideMode(Qt::ElideMiddle);
        QSizePolicy namePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        namePolicy.setHorizontalStretch(2);
        name->setSizePolicy(namePolicy);

        icon_ = new QLabel(this);
        icon_->setObjectName(QStringLiteral("icon"));
        icon_->setPixmap(QPixmap(QStringLiteral("style:shelf/icons/loading.svg")));
        icon_->setScaledContents(true);
        icon_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // height() is the widget's height before any layout has run, so the icon's size is fixed
        // here and does not follow later changes of the row.
        icon_->setFixedSize(height() / 2, height() / 2);

        prefixField_ = new QLineEdit(this);
        prefixField_->setPlaceholderText(QStringLiteral("Optional prefix/path..."));
        prefixField_->setContentsMargins(10, 0, 10, 0);
        QSizePolicy prefixPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        prefixPolicy.setHorizontalStretch(1);
        prefixField_->setSizePolicy(prefixPolicy);
        // textEdited fires for typing only, not for setText. That is why setPrefix can write the
        // field of every selected row without starting a new round of edits.
        connect(prefixField_, &QLineEdit::textEdited, this, &ItemWidget::prefixEdited);

        usageButton_ = new QPushButton(usageLabel(item_->data(UsageRole).toString()), this);
        usageButton_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        connect(usageButton_, &QPushButton::clicked, this, &ItemWidget::usageClicked);

        auto* layout = new QHBoxLayout(this);
        layout->setSpacing(0);
        layout->setContentsMargins(5, 0, 5, 0);
        layout->addWidget(name);
        layout->addWidget(icon_);
        layout->addWidget(prefixField_);
        layout->addWidget(usageButton_);

        // The list takes a row's height from the item's size hint, not from the widget placed on
        // it.
        item_->setSizeHint(QSize(item_->sizeHint().width(), height()));

        // Connected before the future is set, as Qt advises, so that a load that ends very quickly
        // cannot finish unnoticed.
        connect(&watcher_, &QFutureWatcher<ImportLoadResult>::finished, this, &ItemWidget::importFinished);
        // The pool thread gets a reference to this row's flag, not a copy. The row must therefore
        // stay alive until the load has returned, which cancelAndWait ensures.
        watcher_.setFuture(QtConcurrent::run(
            QThreadPool::globalInstance(), loadForImport, item_->data(PathRole).toString(), std::ref(cancelRequested)));
    }

    void setPrefix(const QString& text)
    {
        // setText moves the cursor to the end. The row being typed in gets its own text back
        // through here, so without restoring the position, typing in the middle of a prefix would
        // jump to the end after each key.
        const int cursor = prefixField_->cursorPosition();
        prefixField_->setText(text);
        prefixField_->setCursorPosition(cursor);
        item_->setData(PrefixRole, text);
    }
    // Updates the button and the item together. The filter's counts are not touched, so the caller
    // runs updateFilters once after changing its rows.
    void setUsage(const QString& keyword)
    {
        usageButton_->setText(usageLabel(keyword));
        item_->setData(UsageRole, keyword);
    }
    QListWidgetItem* item() const { return item_; }
    const QSet<QString>& usages() const { return usages_; }
    QLineEdit* prefixField() const { return prefixField_; }
    // Sets the flag first so that a load not started yet returns at once.
    void cancelAndWait()
    {
        cancelRequested.exchange(true);
        watcher_.waitForFinished();
    }
    // Waits for the load and takes its resource; the result keeps nothing.
    std::unique_ptr<AbstractResource> takeResource()
    {
        // Blocks the GUI thread if the file is still loading. The resource is moved out of the
        // shared result, so a second call returns null, as does a failed or cancelled load.
        watcher_.waitForFinished();
        const ImportLoadResult result = watcher_.future().result();
        return result ? std::move(result->resource) : nullptr;
    }

    std::atomic<bool> cancelRequested { false };

signals:
    void prefixEdited(const QString& prefix);
    void usageClicked();

public slots:
    void updateStyle()
    {
        // The item has no list until addPaths has added it, so the list is checked first. The
        // field is highlighted while the row is selected or under the mouse.
        const bool selected = item_->listWidget() && item_->isSelected();
        setStyleProperty(prefixField_, "highlighted", selected || hovered_);
    }

private slots:
    void importFinished()
    {
        const ImportLoadResult result = watcher_.future().result();
        if (result && result->resource) {
            // The category is only a default: a prefix typed while the file was loading is kept.
            if (prefixField_->text().isEmpty())
                setPrefix(result->category);
            // A loaded row needs no icon. The pointer is cleared along with it, since the failure
            // branch below tests it.
            delete std::exchange(icon_, nullptr);
            return;
        }
        if (icon_) {
            icon_->setPixmap(QPixmap(QStringLiteral("style:ImagesGUI/warning.svg")));
            icon_->setToolTip(tr("An error occurred while opening this resource. It can't be imported"));
        }
    }

protected:
    void enterEvent(QEvent* event) override
    {
        hovered_ = true;
        updateStyle();
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        hovered_ = false;
        updateStyle();
        QWidget::leaveEvent(event);
    }

private:
    QListWidgetItem* item_;
    QSet<QString> usages_;
    QFutureWatcher<ImportLoadResult> watcher_;
    QLineEdit* prefixField_ = nullptr;
    QPushButton* usageButton_ = nullptr;
    QLabel* icon_ = nullptr;
    bool hovered_ = false;
};

// Null when the role holds no widget; callers check for that before using the row.
ItemWidget* rowWidget(const QListWidgetItem* item)
{
    return qobject_cast<ItemWidget*>(item->data(ItemWidgetRole).value<QObject*>());
}

// One past the last "/" of the run of characters all paths share; 0 when there is none.
int commonFolderLength(const QStringList& paths)
{
    if (paths.isEmpty())
        return 0;
    // Comparing only up to the shortest path keeps at(i) in range for all of them.
    int shortest = paths.first().size();
    for (const QString& path : paths)
        shortest = std::min(shortest, int(path.size()));
    const QString& first = paths.first();
    int length = 0;
    // "/a/tex/wood.png" and "/a/tex2/oak.png" share "/a/tex", but the last "/" in that run is at
    // index 2, so the result is 3 and the names become "tex/wood.png" and "tex2/oak.png". Cutting
    // at a slash keeps folder names whole. A single path "/a/b.png" also gives 3, leaving "b.png".
    for (int i = 0; i < shortest; ++i) {
        const QChar c = first.at(i);
        if (!std::all_of(paths.begin(), paths.end(), [&](const QString& path) { return path.at(i) == c; }))
            break;
        if (c == QLatin1Char('/'))
            length = i + 1;
    }
    return length;
}

// Appends to found and stops silently at the depth limit. Leaving out symbolic links keeps a link
// that points back up the tree from being followed in circles.
void walkFolder(const QString& folder, int depth, QStringList& found)
{
    if (depth >= kMaxFolderDepth)
        return;
    // One listing per folder: its files first, then its sub-folders, in listing order.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    QFileInfoList folders;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            folders << entry;
        else if (!classifyResourceSuffix(entry.suffix()).className.isEmpty())
            found << entry.absoluteFilePath();
    }
    for (const QFileInfo& sub : folders)
        if (!sub.fileName().startsWith(QLatin1Char('.')))
            walkFolder(sub.absoluteFilePath(), depth + 1, found);
}

} // namespace

// Holds the form's controls and the logic that spans several rows. Being a QObject, it also serves
// as the context of the connections whose handlers use it: they end when it is destroyed, which
// happens before QWidget's destructor deletes the controls.
class ImportWidget::Imp_ : public QObject
{
public:
    explicit Imp_(ImportWidget* owner)
        : widget(owner)
    {
    }

    void buildForm();
    void addDestinations();
    // A copy of the list in its current order, hidden rows included, so callers may remove items
    // while going through it.
    QList<QListWidgetItem*> rows() const
    {
        QList<QListWidgetItem*> all;
        for (int i = 0; i < files->count(); ++i)
            all << files->item(i);
        return all;
    }
    QList<ItemWidget*> selectedRowWidgets() const
    {
        QList<ItemWidget*> selected;
        for (QListWidgetItem* item : rows())
            if (item->isSelected())
                if (ItemWidget* row = rowWidget(item))
                    selected << row;
        return selected;
    }
    // Decides what an edit covers. If the edited row is part of the selection, the selection stays
    // and all of it is edited; if not, the row becomes the only one selected and changes alone.
    void selectAlone(ItemWidget* row)
    {
        if (row->item()->isSelected())
            return;
        files->clearSelection();
        row->item()->setSelected(true);
    }

    void updateFilters();
    void stopLoading();
    void onFilterChanged();
    void onSelectionChanged() { delFiles->setEnabled(!files->selectedItems().isEmpty()); }
    void onPrefixEdited(ItemWidget* sender, const QString& text);
    void onUsagesClicked(ItemWidget* sender);
    // Index -1 means that no destination is chosen; importing stays disabled until there is one.
    void importLocationChanged(int index)
    {
        importButton->setEnabled(index != -1);
        locationSelector->setToolTip(
            index == -1 ? QString() : locationSelector->itemData(index, Qt::ToolTipRole).toString());
    }

    ImportWidget* widget;
    QLabel* label = nullptr;
    QToolButton* addFiles = nullptr;
    QToolButton* delFiles = nullptr;
    ComboBox* filters = nullptr;
    QListWidget* files = nullptr;
    QLabel* importingLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* label2 = nullptr;
    ComboBox* locationSelector = nullptr;
    QLabel* label3 = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

// Creates the controls and lays them out from top to bottom. Each call of row() appends a line to
// the vertical layout, so the order of the calls is the order on screen.
void ImportWidget::Imp_::buildForm()
{
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("ImportWidget"));
    widget->resize(671, 605);
    widget->setWindowTitle(QCoreApplication::translate("ImportWidget", "Form"));
    auto* verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    const auto boldLabel = [this](const char* name, const char* text) {
        auto* result = new QLabel(QCoreApplication::translate("ImportWidget", text), widget);
        result->setObjectName(QString::fromLatin1(name));
        QFont font = result->font();
        font.setWeight(75);
        result->setFont(font);
        return result;
    };
    const auto spacer = [] { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); };
    const auto row = [&](const char* name) {
        auto* layout = new QHBoxLayout();
        layout->setObjectName(QString::fromLatin1(name));
        verticalLayout->addLayout(layout);
        return layout;
    };

    QHBoxLayout* top = row("horizontalLayout");
    label = boldLabel("label", "Import your resources and set their usage");
    top->addWidget(label);
    top->addItem(spacer());
    const auto toolButton = [&](const char* name, const char* text, const char* toolTip) {
        auto* button = new QToolButton(widget);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QCoreApplication::translate("ImportWidget", text));
        button->setToolTip(QCoreApplication::translate("ImportWidget", toolTip));
        top->addWidget(button);
        return button;
    };
    addFiles = toolButton("add_files", "Add resources", "<html><head/><body><p>Add files</p></body></html>");
    delFiles = toolButton(
        "del_files", "Remove selected resources", "<html><head/><body><p>Remove selected files</p></body></html>");

    filters = new ComboBox(widget);
    filters->setObjectName(QStringLiteral("filters"));
    verticalLayout->addWidget(filters);

    files = new QListWidget(widget);
    files->setObjectName(QStringLiteral("files"));
    files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files->setUniformItemSizes(true);
    files->setBatchSize(30);
    verticalLayout->addWidget(files);

    QHBoxLayout* progress = row("horizontalLayout_2");
    importingLabel = new QLabel(QCoreApplication::translate("ImportWidget", "Importing resources"), widget);
    importingLabel->setObjectName(QStringLiteral("importing_resources_label"));
    progress->addWidget(importingLabel);
    progressBar = new QProgressBar(widget);
    progressBar->setObjectName(QStringLiteral("import_progress_bar"));
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progress->addWidget(progressBar);
    progress->addItem(spacer());
    label2 = boldLabel("label_2", "Import your resources to:");
    progress->addWidget(label2);
    locationSelector = new ComboBox(widget);
    locationSelector->setObjectName(QStringLiteral("location_selector"));
    progress->addWidget(locationSelector);

    QHBoxLayout* bottom = row("horizontalLayout_3");
    label3 = new QLabel(
        QCoreApplication::translate("ImportWidget", "To add a new shelf, see the Edit / Settings menu"), widget);
    label3->setObjectName(QStringLiteral("label_3"));
    bottom->addWidget(label3);
    bottom->addItem(spacer());
    importButton = new QPushButton(QCoreApplication::translate("ImportWidget", "Import"), widget);
    importButton->setObjectName(QStringLiteral("import_button"));
    bottom->addWidget(importButton);
    cancelButton = new QPushButton(QCoreApplication::translate("ImportWidget", "Cancel"), widget);
    cancelButton->setObjectName(QStringLiteral("cancel_button"));
    bottom->addWidget(cancelButton);

    // Both stay hidden until importStarted shows them.
    importingLabel->hide();
    progressBar->hide();
    delFiles->setEnabled(false);
}

// Built once: later changes of the project or of the shelves do not show.
void ImportWidget::Imp_::addDestinations()
{
    // The value stored with each entry, not its index, tells do_import where to import. Without an
    // open project the shelf is the second entry, index 1, but still has the value 2.
    const auto add = [this](int value, const QString& text, const QString& toolTip) {
        locationSelector->addItem(QIcon(), text, value);
        locationSelector->setItemData(locationSelector->count() - 1, toolTip, Qt::ToolTipRole);
    };
    add(0, ImportWidget::tr("current session"),
        ImportWidget::tr("Import for session only, those resources will be lost at the next launch of Tavrel Limnex"));
    if (K7PaintProject* project = K7CoreApplication_::instance()->project())
        add(1, ImportWidget::tr("project '%1'").arg(project->name()),
            ImportWidget::tr("Import in the currently opened project"));
    ShelfAgent_* agent = ShelfAgent_::instance();
    const QString shelf = agent ? agent->defaultShelf() : QString();
    if (shelf.isEmpty())
        return;
    add(2, ImportWidget::tr("shelf '%1'").arg(shelf),
        ImportWidget::tr("Import in the default writable shelf (can be changed in Tavrel Limnex preferences)"));
    // An unwritable shelf stays in the list but is disabled, with a tooltip giving the reason. It
    // is the last entry added, hence count() - 1 below.
    if (agent->isDefaultShelfWritable())
        return;
    auto* model = qobject_cast<QStandardItemModel*>(locationSelector->model());
    if (QStandardItem* item = model ? model->item(locationSelector->count() - 1) : nullptr) {
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        item->setToolTip(
            ImportWidget::tr("Import disabled because we can't write in the default shelf. See log for details"));
    }
}

// Rebuilds the filter entries from the rows' usages, keeping the chosen one if it still exists.
// Call it after rows are added or removed or a usage changes.
void ImportWidget::Imp_::updateFilters()
{
    // clear() and addItem() change the current index. Unblocked, each change would run
    // onFilterChanged on a half-built list and could hide and deselect rows.
    const QSignalBlocker blocker(filters);
    std::map<QString, int> counts;
    for (QListWidgetItem* item : rows())
        ++counts[item->data(UsageRole).toString()];
    counts[kAllUsages] = files->count();
    // Sorted by shown label rather than by keyword. Three rows, two without usage and one with
    // "Foo", give "All imported resources (3)", "Foo (1)" and "undefined (2)".
    std::multimap<QString, QString> byLabel;
    for (const auto& [keyword, count] : counts)
        byLabel.emplace(usageLabel(keyword), keyword);
    const QString current = filters->currentIndex() == -1 ? kAllUsages : filters->currentData().toString();
    filters->clear();
    // arg() fills the lowest-numbered marker left, so the label goes to %1 and the count to %3.
    for (const auto& [label, keyword] : byLabel)
        filters->addItem(QStringLiteral("%1 (%3)").arg(label).arg(counts[keyword]), keyword);
    // Searched by keyword, because the label contains a count that may have changed. When the last
    // row of the chosen usage is gone, the first entry is taken; the entry for all usages is
    // always added, so there is one.
    const int index = filters->findData(current, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    filters->setCurrentIndex(index == -1 ? 0 : index);
    // Called directly because the combo box's signals are still blocked.
    onFilterChanged();
}

void ImportWidget::Imp_::onFilterChanged()
{
    const QString filter = filters->currentData().toString();
    for (QListWidgetItem* item : rows()) {
        const bool hide = filter != kAllUsages && filter != item->data(UsageRole).toString();
        // Hidden rows are deselected so that removing rows or editing a prefix or usage cannot
        // change a row the user does not see. The import does not look at the filter and takes
        // hidden rows too.
        if (hide)
            item->setSelected(false);
        item->setHidden(hide);
    }
}

void ImportWidget::Imp_::onPrefixEdited(ItemWidget* sender, const QString& text)
{
    // From here on the sender is part of the selection, so the loop below stores its text as well.
    selectAlone(sender);
    for (ItemWidget* row : selectedRowWidgets())
        row->setPrefix(text);
}

void ImportWidget::Imp_::onUsagesClicked(ItemWidget* sender)
{
    selectAlone(sender);
    const QList<ItemWidget*> selected = selectedRowWidgets();
    // Only usages that all selected rows allow are offered: rows with A, B and B, C leave just B.
    // Starting from the first row's set, each further row can only shrink it.
    QSet<QString> offered = selected.isEmpty() ? QSet<QString>() : selected.first()->usages();
    for (ItemWidget* row : selected)
        offered.intersect(row->usages());
    QStringList sorted = offered.values();
    std::sort(sorted.begin(), sorted.end());
    QMenu menu;
    menu.setObjectName(QStringLiteral("import_usages_menu"));
    // The actions carry the bare keywords, so the chosen action's text can be stored as the usage
    // below.
    for (const QString& usage : sorted)
        menu.addAction(usage);
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    for (ItemWidget* row : selected)
        row->setUsage(chosen->text());
    // A row whose new usage no longer fits the active filter is hidden and deselected by this.
    updateFilters();
}

void ImportWidget::Imp_::stopLoading()
{
    // Two passes: all flags are set before the first wait. In a single pass, loads still queued
    // could start and read their files while an earlier row was being waited for.
    const QList<QListWidgetItem*> all = rows();
    for (QListWidgetItem* item : all)
        if (ItemWidget* row = rowWidget(item))
            row->cancelRequested.exchange(true);
    for (QListWidgetItem* item : all)
        if (ItemWidget* row = rowWidget(item))
            row->cancelAndWait();
}

ImportWidget::ImportWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , imp_(std::make_unique<Imp_>(this))
{
    static const int registered = qRegisterMetaType<ItemWidget*>("Qvx::ItemWidget*");
    Q_UNUSED(registered)
    imp_->buildForm();
    connect(this, &ImportWidget::importStarted, imp_->progressBar, &QWidget::show);
    connect(this, &ImportWidget::importStarted, imp_->importingLabel, &QWidget::show);
    connect(imp_->importButton, &QPushButton::clicked, this, &ImportWidget::do_import);
    // Cancelling emits the same signal as a completed import, so a listener cannot tell the two
    // apart; no resource is handed over.
    connect(imp_->cancelButton, &QPushButton::clicked, this, &ImportWidget::importFinished);
    connect(imp_->files, &QListWidget::itemSelectionChanged, imp_.get(), [this] { imp_->onSelectionChanged(); });
    connect(imp_->filters, QOverload<int>::of(&QComboBox::currentIndexChanged), imp_.get(),
        [this] { imp_->onFilterChanged(); });
    imp_->addDestinations();
    // A combo box selects its first entry by itself when it is filled. The choice is cleared so
    // that the user has to pick a destination.
    imp_->locationSelector->setCurrentIndex(-1);
    // Set by hand because importLocationChanged is connected only afterwards and did not see the
    // index being cleared.
    imp_->importButton->setEnabled(false);
    connect(imp_->locationSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), imp_.get(),
        [this](int index) { imp_->importLocationChanged(index); });
    connect(imp_->addFiles, &QToolButton::clicked, this, &ImportWidget::add_files);
    connect(imp_->delFiles, &QToolButton::clicked, this, &ImportWidget::del_files);
}

// The order matters: loads are stopped first, then the row widgets go, and only after this body do
// imp_ and the list itself.
ImportWidget::~ImportWidget()
{
    // No load may outlive the row whose cancel flag it reads.
    imp_->stopLoading();
    // Row widgets go before their items, so that none reacts to the list's tear-down.
    for (QListWidgetItem* item : imp_->rows())
        delete rowWidget(item);
}

void ImportWidget::add_files()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(this, QStringLiteral("Select one or more files to open"));
    if (!chosen.isEmpty())
        addPaths(chosen);
}

void ImportWidget::addPaths(const QStringList& paths)
{
    QListWidget* files = imp_->files;
    QSet<QString> listed;
    QStringList all = paths;
    for (QListWidgetItem* item : imp_->rows()) {
        listed.insert(item->data(PathRole).toString());
        all << item->data(PathRole).toString();
    }
    // Measured over new and listed paths together, and the listed rows' names are cut again at the
    // same place, so that sorting compares names with a common starting point.
    const int common = commonFolderLength(all);
    for (QListWidgetItem* item : imp_->rows())
        item->setData(DisplayNameRole, item->data(PathRole).toString().mid(common));

    // Holds back the list's signals until this method returns. Connections made meanwhile are not
    // affected, as blocking stops only the sending.
    const QSignalBlocker blocker(files);
    files->setUpdatesEnabled(false);
    files->setLayoutMode(QListView::Batched);
    for (const QString& path : paths) {
        if (listed.contains(path))
            continue;
        // Recorded before the kind is checked, so a path given twice is looked at only once, even
        // when it is of no known kind.
        listed.insert(path);
        const ResourceFileKind kind = classifyResourceFile(path);
        if (kind.className.isEmpty())
            continue;
        auto* item = new ResourceListWidgetItem();
        // Both roles have to be set before the ItemWidget is made, because its constructor reads
        // them.
        item->setData(PathRole, path);
        item->setData(DisplayNameRole, path.mid(common));
        auto* row = new ItemWidget(item, kind.usageKeywords, this);
        files->addItem(item);
        files->setItemWidget(item, row);
        connect(row, &ItemWidget::prefixEdited, imp_.get(),
            [this, row](const QString& text) { imp_->onPrefixEdited(row, text); });
        connect(row, &ItemWidget::usageClicked, imp_.get(), [this, row] { imp_->onUsagesClicked(row); });
        connect(files, &QListWidget::itemSelectionChanged, row, &ItemWidget::updateStyle);
    }
    files->sortItems(Qt::AscendingOrder);
    files->setLayoutMode(QListView::SinglePass);
    files->setUpdatesEnabled(true);
    imp_->updateFilters();
}

QStringList ImportWidget::importablePaths(const QDropEvent* event)
{
    QStringList found;
    const QMimeData* mime = event ? event->mimeData() : nullptr;
    if (!mime)
        return found;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // A folder may yield many files or none. A single file is added only if its kind is known,
        // and other files are skipped silently.
        if (QFileInfo(path).isDir())
            walkFolder(path, 0, found);
        else if (!classifyResourceFile(path).className.isEmpty())
            found << path;
    }
    return found;
}

bool ImportWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Other events go on to the dialog untouched. Both kinds handled below derive from QDropEvent,
    // which makes the cast valid.
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    // Worked out on entering as well as on dropping, so the drag is accepted only if it holds
    // something to import; a dropped folder is therefore walked twice.
    const QStringList paths = importablePaths(drop);
    if (!paths.isEmpty()) {
        if (event->type() == QEvent::Drop)
            addPaths(paths);
        drop->acceptProposedAction();
    }
    // Also consumed when nothing can be imported; the event stays unaccepted then and does not
    // reach the dialog.
    return true;
}

void ImportWidget::del_files()
{
    // Row pointers are collected first, since the loop below changes the list. As in stopLoading,
    // every flag is set before the first wait.
    const QList<ItemWidget*> selected = imp_->selectedRowWidgets();
    for (ItemWidget* row : selected)
        row->cancelRequested.exchange(true);
    for (ItemWidget* row : selected) {
        row->cancelAndWait();
        QListWidgetItem* item = row->item();
        // The view only schedules the deletion of a detached widget: destroy it now, before its item.
        imp_->files->removeItemWidget(item);
        delete row;
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete imp_->files->takeItem(imp_->files->row(item));
    }
    imp_->updateFilters();
}

void ImportWidget::do_import()
{
    const QList<QListWidgetItem*> rows = imp_->rows();
    const bool undefined = std::any_of(
        rows.begin(), rows.end(), [](QListWidgetItem* item) { return item->data(UsageRole).toString().isEmpty(); });
    if (undefined) {
        QMessageBox box(QMessageBox::NoIcon, QString(),
            QStringLiteral("Some files are still designed as \"undefined\" and will be discarded during the import, "
                           "continue?"),
            QMessageBox::Yes | QMessageBox::Cancel);
        box.setObjectName(QStringLiteral("import_warning_undefined_message_box"));
        box.setDefaultButton(QMessageBox::Yes);
        // Any answer but Yes leaves before importStarted, with rows and loaded files unchanged.
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    emit importStarted();
    // The value given by addDestinations: 0 session, 1 project, 2 default shelf.
    const int destination = imp_->locationSelector->currentData().toInt();
    imp_->progressBar->setMaximum(rows.size());
    SelectResourcesEvent selection(nullptr);
    selection.resources.clear();
    for (int index = 0; index < rows.size(); ++index) {
        imp_->progressBar->setValue(index);
        QListWidgetItem* item = rows[index];
        const QString prefix = item->data(PrefixRole).toString();
        const QString usage = item->data(UsageRole).toString();
        const QString path = item->data(PathRole).toString();
        ItemWidget* row = rowWidget(item);
        if (usage.isEmpty() || path.isEmpty() || !row)
            continue;
        // Files that are still loading are waited for here, one row at a time.
        std::unique_ptr<AbstractResource> loaded = row->takeResource();
        Owner<AbstractResource> owner;
        if (loaded) {
            // On success the new owner is responsible for the resource, so the local pointer must
            // let go of it or it would be deleted twice. On failure loaded keeps it and frees it
            // at the end of this round.
            owner = adoptLoadedResource(loaded.get(), ResourcesDB::usagesFromKeyword(usage));
            if (owner)
                (void)loaded.release();
        }
        // Reached when the file did not load or was refused for this usage. The row is logged and
        // skipped, and the others still go through.
        if (!owner) {
            const bool known = !classifyResourceFile(path).className.isEmpty();
            logError(kImportLog,
                known ? tr("\"%1\" cannot be imported as '%2'.").arg(path, usage)
                      : tr("\"%1\" cannot be imported, unknown resource type.").arg(path));
            continue;
        }
        // An empty prefix gives the root "/", and "wood/oak" gives "/wood/oak".
        const QString folder = QStringLiteral("/") + prefix;
        WeakRef<AbstractResource> imported;
        K7CoreApplication_* core = K7CoreApplication_::instance();
        // Project and agent are checked again because the destination list was filled when the
        // widget was built. If the chosen one is gone, imported stays empty and the row is skipped
        // below.
        if (destination == 0)
            imported = core->importSessionResource(std::move(owner));
        else if (destination == 1 && core->project())
            imported = core->project()->importResource(std::move(owner));
        else if (destination == 2 && ShelfAgent_::instance())
            imported = ShelfAgent_::instance()->importResource(std::move(owner), folder);
        const LockedRef<AbstractResource> resource = imported.lock();
        if (!resource)
            continue;
        QList<AbstractResource*> recorded;
        // For a package, its graphs are tagged and selected instead of the package itself.
        if (auto* package = qobject_cast<ResourceTavrelPackage*>(resource.get())) {
            for (const LockedRef<ResourceTavrel>& graph : package->graphs())
                if (graph)
                    recorded << graph.get();
        } else {
            recorded << resource.get();
        }
        for (AbstractResource* each : recorded) {
            // The shelf was given the folder in its import call; session and project get it as
            // metadata on each resource.
            if (destination != 2)
                each->setMetaData(MetaDataKeys::relativeShelfPath(), folder);
            selection.add(each);
        }
    }
    K7AppState::instance()->postEvent(&selection);
    // Sent even if no row could be imported. It stays the last step, because the dialog that holds
    // this widget goes away when the import ends.
    emit importFinished();
}

} // namespace Qvx

#include "ImportWidget.moc"
