#pragma once

#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"
#include "dataviews/src/GenericAction.h"

#include <QFrame>
#include <QString>
#include <memory>

namespace Qvx {

class DataContext;
class DataViewListener;

// The base of every parameter panel: a frame showing one document Object that reloads itself when the Object
// changes and never edits the document. Every user change leaves as one of the request signals below; a
// DataController paired with the view by connectSlotsByName (each slot on_<signal>) turns it into an undoable
// edit. The view is disabled until it is loaded with a valid Object, and afterwards mirrors the validity of
// its Object at the last reload.
//
// How the view hears of changes is the subclass's choice (watchMode): a recursive or a flat ObjectWatcher
// installed by setData, or its own watching (watchData). A watcher that setData replaces or drops is
// disconnected at once and deleted later, since the reload that drops it may run inside its own emission.
//
// GUI thread only, like its watcher, listeners and controller.
class AbstractDataView : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(Qvx::Object data READ data WRITE setData DESIGNABLE true SCRIPTABLE true STORED true USER true)

public:
    explicit AbstractDataView(QWidget* parent = nullptr);
    ~AbstractDataView() override;

    Object data() const;
    // Nothing when `object` is the handle already shown (same storage); otherwise watches it as watchMode says
    // and reloads.
    void setData(const Object& object);
    // Takes ownership (not null); refreshed at once when the view shows a valid Object.
    void addListener(DataViewListener* listener);

signals:
    void set_object_primitive_requested(Object object, QString field, Primitive value);
    void set_struct_primitive_requested(Struct struc, QString field, Primitive value);
    void set_object_requested(Object object, QString field, Object value);
    void add_object_requested(Object object, QString field, int pos, Object value);
    void add_struct_requested(Object object, QString field, int pos, Struct value);
    void remove_object_requested(Object object, QString field, int pos);
    void remove_struct_requested(Object object, QString field, int pos);
    // The requests up to the matching endMacro form one undo step named `name`.
    void startMacro(QString name);
    // As startMacro, recorded directly on the undo stack: the edits apply at once.
    void startImmediateMacro(QString name, DataContext* context);
    void endMacro();
    void apply_generic_action(GenericAction);

public slots:
    // A valid Object: enables the view, refreshes a snapshot of the listeners in order, then updateFromData.
    // Otherwise: disables the view and calls clearData.
    void reloadData();

protected:
    // Fills the widgets from the (valid) Object.
    virtual void updateFromData(const Object& object) = 0;
    // The Object became invalid; the view is already disabled.
    virtual void clearData() = 0;
    // 0 a recursive ObjectWatcher, 1 a flat one (the Object's own members), 2 the view's own watchData; other
    // values install nothing.
    virtual int watchMode() const = 0;
    // Called by setData in watch mode 2; does nothing here.
    virtual void watchData(const Object& object);

    // Style-sheet backgrounds and borders apply to every view that does not paint by itself.
    void paintEvent(QPaintEvent* event) override;

private:
    void installWatcher(bool recursive);
    void dropWatcher();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
