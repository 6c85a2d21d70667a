#pragma once

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"

#include <QWidget>
#include <memory>

namespace Qvx {

// File references as byte strings: each file is the text of its local file URL in UTF-8 (a "|" in a name is
// escaped, so it never splits a list), a list joins its URLs with "|". Text that is not a file URL reads as an
// empty path.
namespace FileValues {
PaintData::ByteArray fromPath(const QString& path);
QString toPath(const QString& url);
PaintData::ByteArray fromPaths(const QStringList& paths);
QStringList toPaths(const PaintData::ByteArray& value);
} // namespace FileValues

// What both pickers hand the file dialog: its caption (`label`) and its name filter (`filter`, in the dialog's
// own syntax), both empty until set.
class FileDialogWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setDialogTitle)
    Q_PROPERTY(QString filter READ filter WRITE setFilter)

public:
    QString label() const { return label_; }
    void setDialogTitle(const QString& label) { label_ = label; }
    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }

protected:
    using QWidget::QWidget;

private:
    QString label_;
    QString filter_;
};

// One file: a path field and a browse button. The dialog starts in the remembered folder and remembers the
// folder of the chosen file. A finished edit of the field and every dialog, even a cancelled one, emit
// valueChanged. GUI thread only.
class FileWidget : public FileDialogWidget
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::ByteArray value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit FileWidget(QWidget* parent = nullptr);
    ~FileWidget() override;

    PaintData::ByteArray value() const;
    // No signal.
    void setValue(const PaintData::ByteArray& value);

signals:
    void valueChanged(Qvx::PaintData::ByteArray value);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

// A list of files, always 100 pixels high, with add and remove buttons. Adding skips empty and listed paths;
// every add (even a cancelled one) and remove emits valueChanged. GUI thread only.
class FileListWidget : public FileDialogWidget
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::ByteArray value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit FileListWidget(QWidget* parent = nullptr);
    ~FileListWidget() override;

    PaintData::ByteArray value() const;
    // Adds the files not listed yet, keeps the others; no signal.
    void setValue(const PaintData::ByteArray& value);

signals:
    void valueChanged(Qvx::PaintData::ByteArray value);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
