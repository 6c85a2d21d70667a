/*
 * Runs the editor of shelf locations: a list of built-in and user rows whose radio buttons share
 * one group, so that one row at most is the default. build() makes the built-in rows once; load()
 * resets them and replaces the user's rows, save() writes the rows back, and shelfLocations()
 * turns them into folders by name. A new location passes from the two text fields through name
 * clean-up and path checks to addRow(). Signals from the rows return to Impl_, which drops removed
 * rows and clears the default mark on the others.
 */
#include "shelf/src/ShelfPathsWidget.h"

#include "k7widgets/src/MessageBox.h"
#include "resources/src/ResourcesManager.h"
#include "shelfagent/src/IShelfAgent.h"
#include "shelf/src/ShelfPathWidget.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("ShelfPathsWidget", text);
}

// Lower case; every character other than a-z, 0-9, "_" and "-" becomes "_".
QString normalizedContextName(const QString& text)
{
    // For example, "My Shelf!" gives "my_shelf_". A name already in this form comes back
    // unchanged, so normalizing twice does no harm.
    return text.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9_-]")), QStringLiteral("_"));
}

bool isContextName(const QString& name)
{
    const ResourcesManager_* resources = ResourcesManager_::instance();
    // With no resources manager, every name counts as free.
    return resources && resources->findContext(name);
}

// Bits combined for addRow(); 0 means a user's row that can be removed and can become the default.
enum RowFlag
{
    ReadOnlyRow = 0x1,
    DefaultRow = 0x2,
    BuiltInRow = 0x4,
};

// A row of the editor; the last reference schedules its widget for deletion.
struct PathEntry
{
    // The row is also a child widget of the editor, so Qt may delete it first; the pointer is then
    // null and the destructor does nothing. Entries are held by shared pointer because destroying
    // a copy of one would schedule the live widget for deletion.
    QPointer<ShelfPathWidget> widget;
    bool standard = false;
    ~PathEntry()
    {
        // Deletion is deferred because an entry can go while its row is still emitting the signal
        // that asked for the removal.
        if (widget)
            widget->deleteLater();
    }
};

} // namespace

struct ShelfPathsWidget::Impl_
{
    ShelfPathsWidget* owner;
    QButtonGroup* group;
    // Built-in rows come first, as build() adds them before any other and load() keeps them;
    // save() and shelfLocations() follow this order.
    QList<QSharedPointer<PathEntry>> rows;
    QWidget* editionWidget = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* path = nullptr;
    QLabel* message = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* standardPath = nullptr;
    QVBoxLayout* customPaths = nullptr;

    explicit Impl_(ShelfPathsWidget* widget)
        : owner(widget)
        , group(new QButtonGroup(widget))
    {
        group->setExclusive(true);
    }

    void build();
    void addRow(const QString& rowName, const QString& rowPath, int flags);
    void onAddPath();
    void onNameEditingFinished();
    void onDialogPathRequested();
    void onRemovePathRequested(ShelfPathWidget* sender);
    void onPathWritableStateChanged(ShelfPathWidget* sender);
    // Null when no built-in row has the name; a user's row of that name is not considered.
    ShelfPathWidget* builtIn(const QString& rowName) const
    {
        ShelfPathWidget* found = nullptr;
        for (const auto& entry : rows)
            if (entry->standard && entry->widget && entry->widget->name() == rowName)
                found = entry->widget; // the later of two built-in rows of one name wins
        return found;
    }
};

// Called once, from the constructor. The built-in rows have to exist before load(), which matches
// stored entries to them by name.
void ShelfPathsWidget::Impl_::build()
{
    owner->resize(807, 585);
    auto* outer = new QVBoxLayout(owner);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setContentsMargins(0, 0, 12, 0);
    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->addLayout(top);

    editionWidget = new QWidget(owner);
    editionWidget->setObjectName(QStringLiteral("editionWidget"));
    auto* edition = new QHBoxLayout(editionWidget);
    edition->setObjectName(QStringLiteral("horizontalLayout_4"));
    auto* lines = new QVBoxLayout();
    lines->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* nameLine = new QHBoxLayout();
    auto* nameLabel = new QLabel(translated("Name"), editionWidget);
    nameLabel->setObjectName(QStringLiteral("label_2"));
    nameLabel->setMinimumWidth(50);
    name = new QLineEdit(editionWidget);
    name->setObjectName(QStringLiteral("name"));
    nameLine->addWidget(nameLabel);
    nameLine->addWidget(name);
    auto* pathLine = new QHBoxLayout();
    auto* pathLabel = new QLabel(translated("path"), editionWidget);
    pathLabel->setObjectName(QStringLiteral("label"));
    pathLabel->setMinimumWidth(50);
    path = new QLineEdit(editionWidget);
    path->setObjectName(QStringLiteral("path"));
    auto* pathDialog = new QPushButton(QStringLiteral("..."), editionWidget);
    pathDialog->setObjectName(QStringLiteral("pathDialog"));
    pathLine->addWidget(pathLabel);
    pathLine->addWidget(path);
    pathLine->addWidget(pathDialog);
    lines->addLayout(nameLine);
    lines->addLayout(pathLine);
    edition->addLayout(lines);
    edition->addStretch();
    auto* add = new QPushButton(editionWidget);
    add->setObjectName(QStringLiteral("add"));
    add->setText(QStringLiteral("+"));
    edition->addWidget(add);
    outer->addWidget(editionWidget);

    message = new QLabel(translated("Shelfs locations can't be added/removed when a project is opened."), owner);
    message->setObjectName(QStringLiteral("message"));
    outer->addWidget(message);

    frame = new QFrame(owner);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* list = new QVBoxLayout(frame);
    list->setObjectName(QStringLiteral("verticalLayout"));
    list->setSpacing(4);
    list->setContentsMargins(0, 0, 0, 0);
    auto* locations = new QLabel(translated("Locations:"), frame);
    locations->setObjectName(QStringLiteral("label_4"));
    list->addWidget(locations);
    standardPath = new QVBoxLayout();
    standardPath->setObjectName(QStringLiteral("standardPath"));
    list->addLayout(standardPath);
    customPaths = new QVBoxLayout();
    customPaths->setObjectName(QStringLiteral("customPaths"));
    customPaths->setSpacing(4);
    list->addLayout(customPaths);
    outer->addWidget(frame);
    outer->addStretch();

    QObject::connect(add, &QPushButton::clicked, owner, [this] { onAddPath(); });
    QObject::connect(name, &QLineEdit::editingFinished, owner, [this] { onNameEditingFinished(); });
    QObject::connect(pathDialog, &QPushButton::clicked, owner, [this] { onDialogPathRequested(); });

    addRow(QStringLiteral("shelf"), QDir(userShelfDir()).absolutePath(), BuiltInRow);
    // Without a built-in shelf the row has no folder (not the working folder) and registers nothing.
    const QString builtIn = builtInShelfDir();
    addRow(QStringLiteral("quarvex"), builtIn.isEmpty() ? QString() : QDir(builtIn).absolutePath(),
        BuiltInRow | ReadOnlyRow);
    const QSettings organisation(QCoreApplication::organizationName(), QString());
    // arg() fills the lowest-numbered marker, so "%2" works on its own: a pack "/packs/Blue Mood"
    // gives "moodpack-Blue Mood", then "moodpack-blue_mood".
    for (const QString& pack : organisation.value(QStringLiteral("moodpacks")).toStringList())
        addRow(normalizedContextName(QStringLiteral("moodpack-%2").arg(QFileInfo(pack).fileName())), pack,
            BuiltInRow | ReadOnlyRow);
}

void ShelfPathsWidget::Impl_::addRow(const QString& rowName, const QString& rowPath, int flags)
{
    auto* row = new ShelfPathWidget(group, rowName, rowPath, flags & ReadOnlyRow);
    // Set before the signal is connected, so the editor does not hear of it; the exclusive group
    // itself takes the mark from the previous default.
    row->setWritableState(flags & DefaultRow);
    const bool standard = flags & BuiltInRow;
    // Nothing listens for the removal of a built-in row, so its remove button only switches it off
    // and the row stays in the list.
    if (!standard)
        QObject::connect(
            row, &ShelfPathWidget::removePathRequested, owner, [this, row] { onRemovePathRequested(row); });
    QObject::connect(
        row, &ShelfPathWidget::writableStateChanged, owner, [this, row] { onPathWritableStateChanged(row); });
    (standard ? standardPath : customPaths)->addWidget(row);
    auto entry = QSharedPointer<PathEntry>::create();
    entry->widget = row;
    entry->standard = standard;
    rows.append(entry);
}

void ShelfPathsWidget::Impl_::onRemovePathRequested(ShelfPathWidget* sender)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]->widget == sender) {
            // This drops the list's reference to the entry and shifts the rows behind it, so the
            // search must stop here.
            rows.removeAt(i);
            return;
        }
}

// Called for rows that gain the default mark and for rows that lose it; only a gain leaves
// something to do. Clearing the other rows also makes their remove buttons usable again.
void ShelfPathsWidget::Impl_::onPathWritableStateChanged(ShelfPathWidget* sender)
{
    if (!sender->isWritable())
        return;
    // Every other row stops being the default (and says so, which ends here for them).
    for (const auto& entry : rows)
        if (ShelfPathWidget* other = entry->widget; other && other != sender)
            other->setWritableState(false);
}

// Makes the typed name usable as a context name by normalizing it and adding a number while it is
// taken. "Shelf" becomes "shelf", which is reserved for the user's built-in row, so the field
// shows "shelf_1", or "shelf_2" if "shelf_1" is already a context.
void ShelfPathsWidget::Impl_::onNameEditingFinished()
{
    if (name->text().isEmpty())
        return;
    const QString base = normalizedContextName(name->text());
    QString candidate = base;
    // Each try starts again from the base, so numbers do not pile up. The base cannot hold a "%"
    // after normalizing, so the second arg() finds only its own marker.
    for (int n = 1; isContextName(candidate) || candidate == QLatin1String("shelf"); ++n)
        candidate = QStringLiteral("%1_%2").arg(base).arg(n);
    const QSignalBlocker blocker(name);
    name->setText(candidate);
}

void ShelfPathsWidget::Impl_::onDialogPathRequested()
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, translated("Select a shelf folder"),
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0), QFileDialog::ShowDirsOnly);
    // An empty result means the dialog was cancelled; the path typed so far is kept.
    if (chosen.isEmpty())
        return;
    const QSignalBlocker blocker(path);
    path->setText(chosen);
}

void ShelfPathsWidget::Impl_::onAddPath()
{
    // The button can be clicked before the name field has reported the end of editing, so the name
    // is cleaned up here as well; a free, normalized name passes unchanged.
    onNameEditingFinished();
    const QString rowName = name->text();
    const QString rowPath = path->text();
    if (rowName.isEmpty() || rowPath.isEmpty())
        return;
    const QString title = translated("Add a new shelf location");
    // A relative path would point to a different folder whenever the working folder changed.
    if (QDir::isRelativePath(rowPath)) {
        showMessageBox(MessageBoxKind::Critical, owner, QStringLiteral("shelf_path_error_message_box"), title,
            translated("'%1' is not an absolute path.").arg(rowPath), QMessageBox::Ok);
        return;
    }
    if (!QDir(rowPath).exists()) {
        const QMessageBox::StandardButton answer
            = showMessageBox(MessageBoxKind::Warning, owner, QStringLiteral("shelf_path_warning_message_box"), title,
                translated("'%1' doesn't seem to exists. Do you want to create it ?").arg(rowPath),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        // The answer decides only whether the folder is created; the row is added in both cases.
        if (answer == QMessageBox::Ok)
            QDir().mkpath(rowPath);
    }
    // The new row is neither built in nor the default; it reaches the settings only with the next
    // save().
    addRow(rowName, rowPath, 0);
    const QSignalBlocker nameBlocker(name);
    const QSignalBlocker pathBlocker(path);
    name->clear();
    path->clear();
}

ShelfPathsWidget::ShelfPathsWidget(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    impl_->build();
}

ShelfPathsWidget::~ShelfPathsWidget() = default;

QList<ShelfPathWidget*> ShelfPathsWidget::rows() const
{
    QList<ShelfPathWidget*> widgets;
    for (const auto& entry : impl_->rows)
        if (entry->widget)
            widgets << entry->widget;
    return widgets;
}

// Replaces the editor's state with the stored one: the user's rows are dropped, the built-in rows
// are switched on and unmarked, and then the settings are applied. The reset matters because
// built-in rows without a stored entry would otherwise keep their earlier state.
void ShelfPathsWidget::load(QSettings& settings)
{
    // Goes backwards so that a removal does not shift rows still to be visited.
    for (int i = impl_->rows.size() - 1; i >= 0; --i)
        if (!impl_->rows[i]->standard)
            impl_->rows.removeAt(i);
    for (const auto& entry : impl_->rows) {
        if (!entry->widget)
            continue;
        entry->widget->disable(false);
        entry->widget->setWritableState(false);
    }
    // A missing key makes "shelf" the default. An empty stored name, which save() writes when no
    // row is marked, matches none of the built-in rows.
    const QString writableShelf = settings.value(QStringLiteral("writableShelf"), QStringLiteral("shelf")).toString();
    // Only a starting state for "shelf" and "quarvex": an entry of the same name in "pathInfos" is
    // applied later and overrides it.
    const bool standardDisabled = settings.value(QStringLiteral("standardPathDisable"), false).toBool();
    if (ShelfPathWidget* user = impl_->builtIn(QStringLiteral("shelf"))) {
        user->disable(standardDisabled);
        user->setWritableState(writableShelf == QLatin1String("shelf"));
    }
    if (ShelfPathWidget* builtIn = impl_->builtIn(QStringLiteral("quarvex"))) {
        builtIn->disable(standardDisabled);
        builtIn->setWritableState(false);
    }
    const int count = settings.beginReadArray(QStringLiteral("pathInfos"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString rowName = settings.value(QStringLiteral("name")).toString();
        const QString rowPath = settings.value(QStringLiteral("path")).toString();
        const bool disabled = settings.value(QStringLiteral("disabled"), false).toBool();
        // A built-in row takes only its on/off state and default mark from the entry; its folder
        // remains the one build() found, whatever path is stored. A read-only row refuses the
        // mark.
        if (ShelfPathWidget* row = impl_->builtIn(rowName)) {
            row->disable(disabled);
            // An entry of the user's that is stored as disabled gets no row, so the next save()
            // leaves it out.
            row->setWritableState(writableShelf == rowName);
        } else if (!disabled) {
            impl_->addRow(rowName, rowPath, writableShelf == rowName ? DefaultRow : 0);
        }
    }
    settings.endArray();
}

void ShelfPathsWidget::save(QSettings& settings)
{
    QString writableShelf;
    settings.beginWriteArray(QStringLiteral("pathInfos"));
    int index = 0;
    for (const auto& entry : impl_->rows) {
        ShelfPathWidget* row = entry->widget;
        if (!row)
            continue;
        // The index grows only for rows that still have a widget, which leaves no gaps in the
        // array.
        settings.setArrayIndex(index++);
        settings.setValue(QStringLiteral("name"), row->name());
        settings.setValue(QStringLiteral("path"), row->path());
        settings.setValue(QStringLiteral("disabled"), row->isDisabled());
        if (row->isWritable())
            writableShelf = row->name();
    }
    settings.endArray();
    // Written after endArray(), since inside the array the key would land under "pathInfos";
    // load() likewise reads it before opening the array.
    settings.setValue(QStringLiteral("writableShelf"), writableShelf);
    emit settingsChanged();
}

// Gives the usable folders by name, and the name of the default row. Rows that are switched off or
// have no folder are left out of the map, but can still supply the default name, so that name may
// be absent from the map.
std::pair<QMap<QString, QDir>, QString> ShelfPathsWidget::shelfLocations() const
{
    QMap<QString, QDir> locations;
    QString defaultName;
    for (const auto& entry : impl_->rows) {
        ShelfPathWidget* row = entry->widget;
        // The first usable row of a name wins, so a built-in row goes before a user's row of the
        // same name; if the built-in one is switched off, the user's row takes its place.
        if (!row || locations.contains(row->name()))
            continue;
        if (!row->isDisabled() && !row->path().isEmpty())
            locations.insert(row->name(), QDir(row->path()));
        if (row->isWritable())
            defaultName = row->name();
    }
    return { locations, defaultName };
}

// While locked, the notice replaces the input fields and the list stays visible but disabled.
// build() hides neither the notice nor the fields, so both show until the first call.
void ShelfPathsWidget::setLocationsEditable(bool editable)
{
    impl_->editionWidget->setVisible(editable);
    impl_->message->setVisible(!editable);
    impl_->frame->setEnabled(editable);
}

} // namespace Qvx
