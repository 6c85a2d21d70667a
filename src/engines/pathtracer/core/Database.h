#pragma once

#include "Logging.h"
#include "ptsdk/IDatabase.h"

#include <functional>
#include <memory>

namespace ptsdk::core {

struct DatabaseState;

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

private:
    std::shared_ptr<DatabaseState> state_;
};

} // namespace ptsdk::core
