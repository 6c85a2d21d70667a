#pragma once

class QUndoStack;

namespace Qvx {

class DataClassType;
class DataController;
class Object;

// The controller for an Object's exact class: DataMaterialController for DataMaterial,
// DataLayersStackController for DataStackLayers, DataEffectController for DataActionFilterProcedural, a plain
// DataController for any other class (subclasses of those three included). The caller owns the controller,
// which has no parent. Main thread only.
class DataControllerFactory
{
public:
    static DataControllerFactory& instance();

    // "Null object access" for a null or detached Object.
    DataController* create(const Object& object, QUndoStack* undoStack) const;
    DataController* createForClass(const DataClassType* type, QUndoStack* undoStack) const;
};

} // namespace Qvx
