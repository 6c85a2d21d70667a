#pragma once

#include "Logging.h"
#include "ptsdk/IDatabase.h"

#include <functional>
#include <memory>

namespace ptsdk::core {

struct DatabaseState;
class Element;

// What the library's own components use to store elements they made (modules and their definitions) in a
// transaction: every transaction of this database is one. The answers are those of ITransaction::store.
class ElementStore
{
public:
    virtual Sint32 storeOwn(Element* element, const char* name) = 0;

protected:
    ~ElementStore() = default;
};

// The database component: scopes in a tree under the global scope, each holding named elements, and the
// transactions that read and change them. One mutex guards the scope tree and every scope's element table;
// elements themselves are never changed once stored (see Element), so a reader holds a consistent element
// without holding the lock.
// Whether a renderer plug-in of that name is loaded.
using RendererLookup = std::function<bool(const char*)>;

class Database : public InterfaceImpl<IDatabase>
{
public:
    Database(Handle<Logging> logging, RendererLookup hasRenderer);
    ~Database() override;

    IScope* get_global_scope() const override;
    IScope* create_scope(IScope* parent, Uint8 privacy_level, bool temp) override;
    IScope* get_scope(const char* id) const override;
    Sint32 remove_scope(const char* id) override;

    // Removes every scope, the global one included: the library is shutting down.
    void clear();
    // Puts an element of the library's own into the global scope (taking over its reference).
    void seed(const char* name, Element* element);

private:
    std::shared_ptr<DatabaseState> state_;
};

} // namespace ptsdk::core
