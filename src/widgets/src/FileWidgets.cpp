/*
 * Provides a single-file and a multi-file picker whose values are file URLs in byte strings. The
 * paths are kept nowhere but in the line edit or the list items: value() encodes what is on
 * display and setValue decodes into it, both through the FileValues functions. A user action first
 * updates the display and then emits valueChanged with the value read back from it.
 */
#include "widgets/src/FileWidgets.h"

#include "k7widgets/src/LastDirectory.h"
#include "k7widgets/src/WidgetResources.h"
#include "utils/src/SignalsBlocker.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSpacerItem>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Qvx {

namespace FileValues {

PaintData::ByteArray fromPath(const QString& path)
{
    return QUrl::fromLocalFile(path).toString().toUtf8().toStdString();
}

QString toPath(const QString& url)
{
    return QUrl(url).toLocalFile();
}

PaintData::ByteArray fromPaths(const QStringList& paths)
{
    PaintData::ByteArray joined;
    for (int i = 0; i < paths.size(); ++i) {
        // The separator goes only between entries, so a single path has none and an empty list
        // gives an empty string.
        if (i > 0)
            joined += '|';
        joined += fromPath(paths[i]);
    }
    return joined;
}

QStringList toPaths(const PaintData::ByteArray& value)
{
    QStringList paths;
    // Empty parts are kept: an empty value yields a list with one empty path, not an empty list.
    // FileListWidget::addPaths drops such entries.
    for (const QString& part : QString::fromStdString(value).split(QLatin1Char('|')))
        paths.append(toPath(part));
    return paths;
}

} // namespace FileValues

namespace {

QToolButton* makeButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QString());
    return button;
}

} // namespace

// It is a QObject so that it can be the receiver of the connections, which end with it; the owner
// destroys it before its child widgets go.
class FileWidget::Impl_ : public QObject
{
public:
    explicit Impl_(FileWidget* owner)
        : owner(owner)
    {
        if (owner->objectName().isEmpty())
            owner->setObjectName(QStringLiteral("FileWidget"));
        owner->resize(649, 323);
        auto* layout = new QHBoxLayout(owner);
        layout->setObjectName(QStringLiteral("horizontalLayout"));
        layout->setSpacing(4);
        layout->setContentsMargins(0, 0, 0, 0);
        path = new QLineEdit(owner);
        path->setObjectName(QStringLiteral("path"));
        layout->addWidget(path);
        selectFile = makeButton(owner, "selectFile");
        layout->addWidget(selectFile);
        layout->setStretch(0, 1);
        owner->setWindowTitle(FileWidget::tr("Layer properties"));
    }

    void showPath(const QString& text)
    {
        // Keeps the line edit's own signals from going out when the text is set by code. The tool
        // tip lets a path longer than the field be read in full.
        const SignalsBlocker blocker(path);
        path->setText(text);
        path->setToolTip(text);
    }

    void onSelectFile()
    {
        // The caption and the filter are read at each click, so setting them later still takes
        // effect.
        const QString chosen = QFileDialog::getOpenFileName(owner, owner->label(), lastDirectory(), owner->filter());
        if (!chosen.isEmpty()) {
            showPath(chosen);
            rememberDirectory(chosen);
        }
        // showPath is silent, so this call is what reports the new path. It stands outside the
        // test because a cancelled dialog reports as well, with the path unchanged.
        onEditingFinished();
    }
    void onEditingFinished() { emit owner->valueChanged(owner->value()); }

    FileWidget* owner;
    QLineEdit* path = nullptr;
    QToolButton* selectFile = nullptr;
};

FileWidget::FileWidget(QWidget* parent)
    : FileDialogWidget(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    registerDataValueMetaTypes();
    initWidgetResources(); // the buttons' images
    connect(impl_->selectFile, &QToolButton::clicked, impl_.get(), &Impl_::onSelectFile);
    connect(impl_->path, &QLineEdit::editingFinished, impl_.get(), &Impl_::onEditingFinished);
}

FileWidget::~FileWidget() = default;

PaintData::ByteArray FileWidget::value() const
{
    // The text is taken as a local path just as typed; whether such a file exists is not checked.
    return FileValues::fromPath(impl_->path->text());
}

void FileWidget::setValue(const PaintData::ByteArray& value)
{
    // A value that is not a file URL decodes to an empty path and so clears the field.
    impl_->showPath(FileValues::toPath(QString::fromStdString(value)));
}

class FileListWidget::Impl_ : public QObject
{
public:
    explicit Impl_(FileListWidget* owner)
        : owner(owner)
    {
        if (owner->objectName().isEmpty())
            owner->setObjectName(QStringLiteral("FileListWidget"));
        owner->resize(245, 100);
        owner->setMinimumSize(0, 100);
        // 16777215 is Qt's QWIDGETSIZE_MAX, meaning no limit on the width; the equal minimum and
        // maximum heights fix the height.
        owner->setMaximumSize(16777215, 100);
        auto* layout = new QHBoxLayout(owner);
        layout->setObjectName(QStringLiteral("horizontalLayout"));
        layout->setSpacing(4);
        layout->setContentsMargins(0, 0, 0, 0);
        fileList = new QListWidget(owner);
        fileList->setObjectName(QStringLiteral("fileList"));
        fileList->setMinimumSize(0, 100);
        fileList->setMaximumSize(16777215, 100);
        layout->addWidget(fileList);
        auto* buttons = new QVBoxLayout;
        buttons->setObjectName(QStringLiteral("verticalLayout"));
        addFile = makeButton(owner, "addFile");
        removeFile = makeButton(owner, "removeFile");
        buttons->addWidget(addFile);
        buttons->addWidget(removeFile);
        buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // Index 2 is the spacer after the two buttons; it takes the spare height and keeps them at
        // the top.
        buttons->setStretch(2, 1);
        layout->addLayout(buttons);
        layout->setStretch(0, 1);
        owner->setWindowTitle(FileListWidget::tr("Layer properties"));
    }

    void addPaths(const QStringList& paths)
    {
        for (const QString& path : paths) {
            // The comparison is exact, so "a.png" and "A.png" are two entries. Each new item is in
            // the list before the next path is tested, so a path repeated within one call is also
            // added once.
            if (path.isEmpty() || !fileList->findItems(path, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
                continue;
            // Passing the list as the parent appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(path, fileList);
            item->setToolTip(path);
        }
    }

    void onAddFile()
    {
        const QStringList chosen
            = QFileDialog::getOpenFileNames(owner, owner->label(), lastDirectory(), owner->filter());
        // first() must not be called on the empty list that a cancelled dialog returns.
        if (!chosen.isEmpty())
            rememberDirectory(chosen.first());
        addPaths(chosen);
        emit owner->valueChanged(owner->value());
    }
    void onRemoveFile()
    {
        // Deleting an item takes it out of the widget. selectedItems returns a list of its own, so
        // the loop is not disturbed by the removals.
        qDeleteAll(fileList->selectedItems());
        emit owner->valueChanged(owner->value());
    }
    void onSelectionChanged() { removeFile->setEnabled(!fileList->selectedItems().isEmpty()); }

    FileListWidget* owner;
    QListWidget* fileList = nullptr;
    QToolButton* addFile = nullptr;
    QToolButton* removeFile = nullptr;
};

FileListWidget::FileListWidget(QWidget* parent)
    : FileDialogWidget(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    registerDataValueMetaTypes();
    initWidgetResources(); // the buttons' images
    connect(impl_->addFile, &QToolButton::clicked, impl_.get(), &Impl_::onAddFile);
    connect(impl_->removeFile, &QToolButton::clicked, impl_.get(), &Impl_::onRemoveFile);
    connect(impl_->fileList, &QListWidget::itemSelectionChanged, impl_.get(), &Impl_::onSelectionChanged);
    impl_->fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No selection signal has been sent yet, so this call is what disables the remove button at
    // the start.
    impl_->onSelectionChanged();
}

FileListWidget::~FileListWidget() = default;

PaintData::ByteArray FileListWidget::value() const
{
    QStringList paths;
    for (int i = 0; i < impl_->fileList->count(); ++i)
        paths.append(impl_->fileList->item(i)->text());
    return FileValues::fromPaths(paths);
}

void FileListWidget::setValue(const PaintData::ByteArray& value)
{
    // Nothing is cleared: a list of a and b given b and c ends as a, b, c, so value() can return
    // more than was set.
    impl_->addPaths(FileValues::toPaths(value));
}

} // namespace Qvx
