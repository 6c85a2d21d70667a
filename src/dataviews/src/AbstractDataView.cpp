/*
 * Keeps one Object on show and passes its state on to the listeners and the subclass. setData
 * stores the handle, arranges the watching and then reloads; afterwards the watcher's dataChanged
 * signal enters reloadData directly, so both paths read the Object from impl_->data.
 */
#include "dataviews/src/AbstractDataView.h"

#include "datautils/src/ObjectWatcher.h"
#include "dataviews/src/DataViewListener.h"
#include "dataviews/src/DataViewsMetaTypes.h"

#include <QList>
#include <QPainter>
#include <QPointer>
#include <QSharedPointer>
#include <QStyleOption>

namespace Qvx {

struct AbstractDataView::Impl_
{
    Object data;
    QPointer<ObjectWatcher> watcher;
    QList<QSharedPointer<DataViewListener>> listeners;
};

AbstractDataView::AbstractDataView(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl_>())
{
    registerDataViewsMetaTypes();
    setEnabled(false);
}

AbstractDataView::~AbstractDataView()
{
    // Listeners go first, while the Object and the watcher still exist. The watcher is deleted
    // here, not left to the child clean-up in the QObject base, so it cannot call reloadData once
    // the subclass part is gone.
    impl_->listeners.clear();
    delete impl_->watcher.data();
    impl_->data = Object();
}

Object AbstractDataView::data() const
{
    return impl_->data;
}

void AbstractDataView::setData(const Object& object)
{
    if (object == impl_->data)
        return;
    // Stored before the switch, because installWatcher and reloadData take the Object from here,
    // not from a parameter.
    impl_->data = object;
    switch (watchMode()) {
    case 0:
        installWatcher(true);
        break;
    case 1:
        installWatcher(false);
        break;
    case 2:
        watchData(object);
        break;
    default:
        break;
    }
    reloadData();
}

void AbstractDataView::addListener(DataViewListener* listener)
{
    Q_ASSERT(listener);
    impl_->listeners.append(QSharedPointer<DataViewListener>(listener));
    if (impl_->data.isValid())
        listener->refresh(impl_->data);
}

void AbstractDataView::reloadData()
{
    // A copy: a listener or the subclass may set other data while this reload runs.
    const Object object = impl_->data;
    if (object.isValid()) {
        setEnabled(true);
        // The copy keeps the loop valid if a refresh calls addListener: the append goes to the
        // member list, and addListener itself refreshes the newcomer.
        const QList<QSharedPointer<DataViewListener>> listeners = impl_->listeners;
        for (const QSharedPointer<DataViewListener>& listener : listeners)
            listener->refresh(object);
        updateFromData(object);
    } else {
        setEnabled(false);
        clearData();
    }
}

void AbstractDataView::watchData(const Object&) { }

void AbstractDataView::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void AbstractDataView::installWatcher(bool recursive)
{
    if (!impl_->data.isValid()) {
        dropWatcher();
        return;
    }
    auto* watcher = new ObjectWatcher(impl_->data, recursive);
    watcher->setParent(this);
    connect(watcher, SIGNAL(dataChanged()), this, SLOT(reloadData()));
    // Must precede the assignment below: dropWatcher acts on impl_->watcher, so in the other order
    // it would discard the new watcher.
    dropWatcher();
    impl_->watcher = watcher;
}

void AbstractDataView::dropWatcher()
{
    if (ObjectWatcher* old = impl_->watcher.data()) {
        // deleteLater leaves the old watcher alive until the event loop resumes; still connected,
        // it could reload the view for an Object no longer shown.
        old->disconnect(this);
        old->deleteLater();
    }
    impl_->watcher.clear();
}

} // namespace Qvx
