#pragma once

#include <QFrame>
#include <memory>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QToolButton;

namespace Qvx {

// One row of the shelf locations editor: the location's name, its folder (elided on the left), the "Default"
// radio button of the shared group, and the "add" and "remove" buttons that switch a location on and off.
// A read-only row can never become the default shelf. GUI thread only.
class ShelfPathWidget : public QFrame
{
    Q_OBJECT

public:
    ShelfPathWidget(QButtonGroup* group, const QString& name, const QString& path, bool readOnly);
    ~ShelfPathWidget() override;

    QString name() const;
    QString path() const;
    bool isReadOnly() const;
    bool isDisabled() const;
    bool isWritable() const;
    QRadioButton* writableButton() const;
    QToolButton* removeButton() const;

signals:
    void removePathRequested();
    void writableStateChanged();

public slots:
    void setWritableState(bool writable);
    void disable(bool off);
    void disable();
    void onRemoveClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
