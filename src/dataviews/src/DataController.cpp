/*
 * Each request slot forwards its arguments to one call on the DataModifier, wrapped in guarded so
 * that a DataException ends at the slot. The controllers derived from this class add their own
 * slots and reuse guarded and modifier().
 */
#include "dataviews/src/DataController.h"

#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "dataviews/src/DataViewsConstants.h"
#include "dataviews/src/DataViewsMetaTypes.h"

namespace Qvx {

DataController::DataController(QUndoStack* undoStack, QObject* parent)
    : QObject(parent)
    , modifier_(std::make_unique<DataModifier>(undoStack))
{
    registerDataViewsMetaTypes();
}

// Defined here because the header only forward-declares DataModifier, and unique_ptr needs the
// complete type to delete it.
DataController::~DataController() = default;

DataModifier* DataController::modifier() const
{
    return modifier_.get();
}

QUndoStack* DataController::undoStack() const
{
    // The modifier is the one place that holds the stack; the controller keeps no second pointer
    // that could fall out of step.
    return modifier_->undoStack();
}

void DataController::setUndoStack(QUndoStack* stack)
{
    if (stack == modifier_->undoStack())
        return;
    modifier_->setUndoStack(stack);
    // Emitted after the switch, so a receiver that calls undoStack() already gets the new stack.
    emit undoStackChanged();
}

void DataController::logRefused(const char* file, int line, const DataException& error) const
{
    logCaught(kDataControllerLog, file, line, error);
}

void DataController::on_set_object_primitive_requested(Object object, QString field, Primitive value)
{
    // Capturing by reference is sound because guarded runs the lambda before it returns, while the
    // slot's by-value parameters still exist. The same holds for the slots below.
    guarded(__FILE__, __LINE__, [&] { modifier_->setPrimitive(object, field, value); });
}

void DataController::on_set_struct_primitive_requested(Struct struc, QString field, Primitive value)
{
    guarded(__FILE__, __LINE__, [&] { modifier_->setStructPrimitive(struc, field, value); });
}

void DataController::on_set_object_requested(Object object, QString field, Object value)
{
    guarded(__FILE__, __LINE__, [&] { modifier_->setObject(object, field, value); });
}

void DataController::on_add_object_requested(Object object, QString field, int pos, Object value)
{
    guarded(__FILE__, __LINE__, [&] { modifier_->addObject(object, field, pos, value); });
}

void DataController::on_remove_object_requested(Object object, QString field, int pos)
{
    guarded(__FILE__, __LINE__, [&] { modifier_->removeObject(object, field, pos); });
}

void DataController::on_add_struct_requested(Object object, QString field, int pos, Struct value)
{
    guarded(__FILE__, __LINE__, [&] { modifier_->addStruct(object, field, pos, value); });
}

void DataController::on_remove_struct_requested(Object object, QString field, int pos)
{
    guarded(__FILE__, __LINE__, [&] { modifier_->removeStruct(object, field, pos); });
}

void DataController::on_startMacro(QString name)
{
    guarded(__FILE__, __LINE__, [&] { modifier_->startMacro(name); });
}

void DataController::on_startImmediateMacro(QString name, DataContext* context)
{
    guarded(__FILE__, __LINE__, [&] { modifier_->startImmediateMacro(name, context); });
}

void DataController::on_endMacro()
{
    // Each request is guarded on its own, so a refused edit does not cut a macro short: for
    // startMacro, a refused setPrimitive and endMacro, the sender carries on after the refusal and
    // this slot still runs.
    guarded(__FILE__, __LINE__, [&] { modifier_->endMacro(); });
}

void DataController::on_apply_generic_action(GenericAction action)
{
    // An empty action is dropped before the call, since guarded catches nothing but DataException.
    // The action borrows the modifier, which the controller goes on owning.
    if (action)
        guarded(__FILE__, __LINE__, [&] { action(modifier_.get()); });
}

} // namespace Qvx
