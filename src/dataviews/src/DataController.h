#pragma once

#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"
#include "dataviews/src/GenericAction.h"

#include <QObject>
#include <QString>
#include <memory>

class QUndoStack;

namespace Qvx {

class DataContext;
class DataModifier;

// The other half of a parameter panel: its slots receive the requests of one AbstractDataView, paired by
// connectSlotsByName (slot on_<signal>, parameter types spelt as in the signal), and apply them through the
// controller's own DataModifier. Texts are left empty, so the modifier names each undo step (the member name,
// "Add to %1", "Remove from %1", the macro name). Without an undo stack every edit applies at once.
//
// A request the document refuses (DataException) is logged with its source location on "Data Controller" and
// goes no further: requests arrive through Qt's signal dispatch, sometimes inside a menu's own event loop,
// where an exception must not unwind.
//
// GUI thread only.
class DataController : public QObject
{
    Q_OBJECT

public:
    explicit DataController(QUndoStack* undoStack, QObject* parent = nullptr);
    ~DataController() override;

    DataModifier* modifier() const;
    QUndoStack* undoStack() const;
    // Emits undoStackChanged only when `stack` is another stack.
    void setUndoStack(QUndoStack* stack);

signals:
    void undoStackChanged();

public slots:
    void on_set_object_primitive_requested(Object object, QString field, Primitive value);
    void on_set_struct_primitive_requested(Struct struc, QString field, Primitive value);
    void on_set_object_requested(Object object, QString field, Object value);
    void on_add_object_requested(Object object, QString field, int pos, Object value);
    void on_remove_object_requested(Object object, QString field, int pos);
    void on_add_struct_requested(Object object, QString field, int pos, Struct value);
    void on_remove_struct_requested(Object object, QString field, int pos);
    void on_startMacro(QString name);
    void on_startImmediateMacro(QString name, DataContext* context);
    void on_endMacro();
    void on_apply_generic_action(GenericAction action);

protected:
    // Runs `edit`; a DataException is logged with the slot's source location on "Data Controller".
    template <typename Edit> void guarded(const char* file, int line, Edit&& edit)
    {
        try {
            edit();
        } catch (const DataException& error) {
            logRefused(file, line, error);
        }
    }
    void logRefused(const char* file, int line, const DataException& error) const;

private:
    std::unique_ptr<DataModifier> modifier_;
};

} // namespace Qvx
