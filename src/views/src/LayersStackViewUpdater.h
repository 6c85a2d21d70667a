#pragma once

#include "data/src/BaseListener.h"
#include "data/src/Object.h"

#include <map>
#include <vector>

namespace Qvx {

// Keeps the runtime markers of the layer stack panel's rows up to date while the document changes: "broken" on
// the layers and labelled effects whose instance link (flag 1) or reference (flag 2) is broken, and on all that
// encloses them, and "instantiated" on the models of instance layers. It runs both checks when made and then
// each at most once per outermost change batch that touched what it reads; it removes its markers when
// destroyed. Only what lies under its stack is marked: another panel's stack keeps its own markers. GUI thread only,
// like the data context it listens to (second listener set).
class LayersStackViewUpdater : public BaseListener
{
public:
    enum BrokenFlag
    {
        BrokenInstance = 1,
        BrokenReference = 2,
    };

    explicit LayersStackViewUpdater(const Object& stack);
    ~LayersStackViewUpdater() override;

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

    // Marks `object` and every enclosing layer or labelled effect.
    void markBroken(const Object& object, int flag);
    // Takes the flag off every marked object; "broken" stays where another flag remains.
    void clearBroken(int flag);
    void clearReason(int flag) { clearBroken(flag); }

    // Flag 2 anew: every reference source under the stack whose referenced object is gone.
    void checkReferences();
    // Flag 1 and "instantiated" anew from the document's instance information.
    void checkInstances();

    // The layers marked "instantiated", each once.
    const std::vector<Object>& instantiated() const { return instantiated_; }

    // How often each check ran.
    int referencesChecks() const { return referencesChecks_; }
    int instancesChecks() const { return instancesChecks_; }

private:
    bool isUnderStack(const Object& object) const;

    int depth_ = 0;
    bool referencesCheckPending_ = false;
    bool instancesCheckPending_ = false;
    Object stack_;
    std::map<Object, int> brokenFlags_;
    std::vector<Object> instantiated_;
    int referencesChecks_ = 0;
    int instancesChecks_ = 0;
};

} // namespace Qvx
