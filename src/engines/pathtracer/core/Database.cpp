/*
 * Stores named elements in a tree of scopes and lets transactions read and change them. A
 * transaction records its changes in a list of its own, looks names up from its scope towards the
 * global one with its own changes first, and carries the list over to the scopes on commit or
 * drops it on abort. One mutex in the shared state guards the scopes and their elements. A removed
 * element that others in its scope still name stays until those references are gone.
 */
#include "Database.h"

#include "Element.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ptsdk::core {

class Scope;

// Shared by the database and its scopes, so a scope that a caller still holds finds its mutex and
// log after the database is gone. The scopes in the map point back here in turn; Database::clear()
// breaks that cycle.
struct DatabaseState
{
    std::mutex mutex;
    Handle<Logging> logging;
    RendererLookup hasRenderer;
    Uint64 nextScopeId = 1;
    std::map<std::string, Handle<Scope>> scopes;
};

class Scope : public InterfaceImpl<IScope>
{
public:
    Scope(std::shared_ptr<DatabaseState> state, std::string id, Uint8 privacy, Scope* parent)
        : state(std::move(state))
        , id(std::move(id))
        , privacy(privacy)
        , parent(parent)
    {
        if (parent != nullptr)
            parent->retain();
    }

    const char* get_id() const override { return id.c_str(); }
    Uint8 get_privacy_level() const override { return privacy; }
    IScope* get_parent() const override
    {
        if (parent)
            parent->retain();
        return parent.get();
    }
    ITransaction* create_transaction() override;

    bool isWithin(const Scope* ancestor) const
    {
        for (const Scope* s = this; s != nullptr; s = s->parent.get())
            if (s == ancestor)
                return true;
        return false;
    }

    const std::shared_ptr<DatabaseState> state;
    const std::string id;
    const Uint8 privacy;
    // Keeps the chain of ancestors alive, so the plain pointers to scopes in a transaction stay
    // valid as long as its own scope does.
    const Handle<Scope> parent;
    // Guarded by the state's mutex.
    bool removed = false;
    std::map<std::string, Handle<Element>> elements;
    // Removed while other elements of the scope still named them: they go with their last referrer.
    std::set<std::string> doomed;

    // Looks at this scope's elements only and skips the element itself, so a reference to itself
    // does not keep it. Doomed elements still count as referrers. The caller holds the mutex.
    bool isReferred(const std::string& name) const
    {
        for (const auto& [held, element] : elements)
            if (held != name && element->refersTo(name))
                return true;
        return false;
    }

    // Erases the element now, or marks it to go with its last referrer; what waited on it is swept after.
    void removeElement(const std::string& name)
    {
        if (isReferred(name)) {
            doomed.insert(name);
            return;
        }
        elements.erase(name);
        doomed.erase(name);
        sweep();
    }

    // Erases what waited on referrers that are gone, until nothing more goes.
    void sweep()
    {
        // A pass can free names it has already gone by, hence the outer loop. Say "b" names "a",
        // "c" names "b", and "a", "b" and "c" are removed in that order: erasing "c" starts the
        // sweep, the first pass skips "a" and erases "b", the second erases "a".
        for (bool swept = true; swept && !doomed.empty();) {
            swept = false;
            for (auto it = doomed.begin(); it != doomed.end();) {
                if (isReferred(*it)) {
                    ++it;
                    continue;
                }
                elements.erase(*it);
                it = doomed.erase(it);
                swept = true;
            }
        }
    }
};

class Transaction : public InterfaceImpl<ITransaction>,
                    public ReferenceChecker,
                    public TransactionServices,
                    public ElementStore
{
public:
    explicit Transaction(Scope* scope)
        : scope_(scope)
    {
        scope->retain();
    }

    ~Transaction() override
    {
        if (open_) {
            scope_->state->logging->log(MESSAGE_SEVERITY_WARNING, "DATABASE",
                "A transaction of scope " + scope_->id + " was released while open: its changes are dropped.");
            abort();
        }
        endSites();
    }

    // Returns 0, -1 when the transaction has already ended, or -2 when its scope has been removed,
    // in which case nothing is applied. The changes run in the order they were made and under one
    // lock, so no lookup falls between two of them.
    Sint32 commit() override
    {
        if (!open_)
            return -1;
        open_ = false;
        endSites();
        Sint32 result = 0;
        {
            std::lock_guard<std::mutex> lock(scope_->state->mutex);
            if (scope_->removed) {
                result = -2;
            } else {
                for (const Pending& change : pending_) {
                    if (change.scope->removed)
                        continue;
                    if (change.element) {
                        // The database gets a copy of its own, so a caller who still holds the
                        // edited object cannot change what was committed. Storing also lifts a
                        // removal that was waiting on the name.
                        change.scope->elements[change.name] = Handle<Element>(change.element->clone());
                        change.scope->doomed.erase(change.name);
                    } else {
                        change.scope->removeElement(change.name);
                    }
                }
                // A changed element may no longer refer to what waits on it.
                for (const Pending& change : pending_)
                    if (!change.scope->removed)
                        change.scope->sweep();
            }
        }
        // Only the changes are dropped; created_ and names_ stay, so name_of still answers after
        // the end.
        pending_.clear();
        latest_.clear();
        return result;
    }

    void abort() override
    {
        open_ = false;
        endSites();
        pending_.clear();
        latest_.clear();
    }

    bool is_open() const override { return open_; }

    IScope* get_scope() const override
    {
        scope_->retain();
        return scope_.get();
    }

    const IInterface* access(const char* name) override
    {
        Handle<Element> element = visible(name, nullptr, nullptr);
        if (!element)
            return nullptr;
        // Recorded before extract() gives the handle's reference to the caller. The entry also
        // makes store() refuse this object with -6.
        names_[element.get()] = { element, name };
        return element.extract()->asInterface();
    }

    // The first edit copies the element and lists the copy under the scope where the original was
    // found, which may be an ancestor of the transaction's; later edits return the same copy. Its
    // references are checked against that scope's privacy: in an element of the global scope,
    // privacy 0, a name that lives in a scope of privacy 1 is refused with -4.
    IInterface* edit(const char* name) override
    {
        Scope* where = nullptr;
        bool own = false;
        Handle<Element> element = visible(name, &where, &own);
        if (!element)
            return nullptr;
        if (!own) {
            element = element->clone();
            element->setReferenceSite(site(where->privacy));
            addPending({ where, name, element });
        }
        names_[element.get()] = { element, name };
        return element.extract()->asInterface();
    }

    IInterface* create(const char* type_name) override
    {
        if (!open_)
            return nullptr;
        if (Element* element = Element::create(type_name)) {
            // Two references are needed, one for created_ and one for the caller.
            element->retain();
            created_.emplace_back(element);
            element->setReferenceSite(site(scope_->privacy));
            return element->asInterface();
        }
        return createValue(type_name, site(scope_->privacy));
    }

    // Refuses objects that were already stored or handed out by access or edit (-6) and elements
    // this transaction neither made nor adopted (-7). Adopting an unowned element clears its mark,
    // so no second transaction can take it. The adoption holds even when -9 is returned; a retry
    // then finds the element in created_.
    Sint32 store(IInterface* object, const char* name, Uint8 privacy) override
    {
        if (object == nullptr || name == nullptr)
            return -2;
        if (*name == 0)
            return -1;
        if (!open_)
            return -3;
        Element* element = asElement(object);
        if (element == nullptr)
            return -4;
        if (names_.count(element) != 0)
            return -6;
        if (element->unowned()) {
            element->setUnowned(false);
            element->retain();
            created_.emplace_back(element);
            element->setReferenceSite(site(scope_->privacy));
        }
        if (std::none_of(created_.begin(), created_.end(),
                [element](const Handle<Element>& made) { return made.get() == element; }))
            return -7;
        if (heldByModule(name))
            return -9;
        element->retain();
        place(Handle<Element>(element), name, privacy);
        return 0;
    }

    // Takes over the element's reference, stored in the transaction's own scope.
    Sint32 storeOwn(Element* element, const char* name) override
    {
        // Wrapped first, so that each early return below releases the reference.
        Handle<Element> owned(element);
        if (element == nullptr || name == nullptr)
            return -2;
        if (*name == 0)
            return -1;
        if (!open_)
            return -3;
        if (heldByModule(name))
            return -9;
        created_.push_back(owned);
        place(std::move(owned), name, scope_->privacy);
        return 0;
    }

    // Records a removal in the scope where the name is visible now. With "m" in both a scope and
    // its parent, the first call removes the inner one and uncovers the parent's, and a second
    // call removes that one.
    Sint32 remove(const char* name) override
    {
        if (name == nullptr)
            return -2;
        if (!open_)
            return -3;
        Scope* where = nullptr;
        if (!visible(name, &where, nullptr))
            return -1;
        addPending({ where, name, Handle<Element>() });
        return 0;
    }

    Sint32 copy(const char* source, const char* target, Uint8 privacy) override
    {
        if (source == nullptr || target == nullptr)
            return -2;
        if (!open_)
            return -3;
        Handle<Element> element = visible(source, nullptr, nullptr);
        if (!element || *target == 0)
            return -1;
        if (element->typeName() == "Module")
            return -6;
        if (heldByModule(target))
            return -9;
        place(Handle<Element>(element->clone()), target, privacy);
        return 0;
    }

    Sint32 checkReference(const char* name, Uint8 privacy) override
    {
        Scope* where = nullptr;
        if (!visible(name, &where, nullptr))
            return -2;
        return where->privacy > privacy ? -4 : 0;
    }

    bool hasRenderer(const char* name) const override
    {
        return scope_->state->hasRenderer && scope_->state->hasRenderer(name);
    }

    const char* name_of(const IInterface* object) const override
    {
        const auto found = names_.find(asElement(object));
        // The text belongs to names_ and goes with the transaction at the latest.
        return found == names_.end() ? nullptr : found->second.second.c_str();
    }

private:
    struct Pending
    {
        Scope* scope;
        std::string name;
        Handle<Element> element; // empty: removal
    };

    void addPending(Pending change)
    {
        // The index is taken before the push, so it is that of the new entry: storing "a" twice
        // leaves entries 0 and 1, with latest_ at 1. Older entries stay and are replayed on
        // commit.
        latest_[{ change.scope, change.name }] = pending_.size();
        pending_.push_back(std::move(change));
    }

    void place(Handle<Element> element, const char* name, Uint8 privacy)
    {
        Scope* target = scope_.get();
        // Climbs to the first scope whose privacy is not above the requested one, stopping at the
        // global scope. With scopes of privacy 3, 1 and 0, a request for 2 lands in the scope of
        // 1, and a request for 255 stays in that of 3.
        while (target->privacy > privacy && target->parent)
            target = target->parent.get();
        names_[element.get()] = { element, name };
        addPending({ target, name, std::move(element) });
    }

    // The element the transaction sees under `name`: its own latest change in the nearest scope that has
    // one, else the database's. `own` tells whether it is one of the transaction's own objects.
    Handle<Element> visible(const char* name, Scope** where, bool* own)
    {
        if (!open_ || name == nullptr)
            return Handle<Element>();
        for (Scope* s = scope_.get(); s != nullptr; s = s->parent.get()) {
            const auto latest = latest_.find({ s, name });
            const Pending* change = latest == latest_.end() ? nullptr : &pending_[latest->second];
            if (change != nullptr) {
                if (!change->element)
                    continue; // removed here: the parent's element shows through
                if (where != nullptr)
                    *where = s;
                if (own != nullptr)
                    *own = true;
                return change->element;
            }
            // Locked anew for each scope. The mutex is not recursive, so visible() must not be
            // called while it is held. The returned handle keeps the element alive once the lock
            // is gone.
            std::lock_guard<std::mutex> lock(s->state->mutex);
            if (s->removed)
                return Handle<Element>();
            const auto found = s->elements.find(name);
            if (found != s->elements.end()) {
                if (where != nullptr)
                    *where = s;
                if (own != nullptr)
                    *own = false;
                return found->second;
            }
        }
        return Handle<Element>();
    }

    // Modules are never overwritten.
    bool heldByModule(const char* name)
    {
        const Handle<Element> held = visible(name, nullptr, nullptr);
        return held && held->typeName() == "Module";
    }

    // The site points back at this transaction with a plain pointer, which is why it is also kept
    // in sites_, where endSites() can clear it.
    std::shared_ptr<ReferenceSite> site(Uint8 privacy)
    {
        auto made = std::make_shared<ReferenceSite>();
        made->checker = this;
        made->privacy = privacy;
        sites_.push_back(made);
        return made;
    }

    // References made or edited here are no longer checked once the transaction has ended.
    void endSites()
    {
        for (const std::shared_ptr<ReferenceSite>& made : sites_)
            made->checker = nullptr;
        sites_.clear();
    }

    Handle<Scope> scope_;
    bool open_ = true;
    std::vector<std::shared_ptr<ReferenceSite>> sites_;
    // The elements this transaction made, kept so that their addresses are not reused by another's.
    std::vector<Handle<Element>> created_;
    std::vector<Pending> pending_;
    // The newest change of each scope and name, as an index into pending_: imports store hundreds of
    // elements in one transaction and look names up between the stores.
    std::map<std::pair<const Scope*, std::string>, std::size_t> latest_;
    // Every element handed out or stored, with its name; kept alive so that addresses are not reused.
    std::map<const Element*, std::pair<Handle<Element>, std::string>> names_;
};

ITransaction* Scope::create_transaction()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    if (removed)
        return nullptr;
    return new Transaction(this);
}

Database::Database(Handle<Logging> logging, RendererLookup hasRenderer)
    : state_(std::make_shared<DatabaseState>())
{
    state_->logging = std::move(logging);
    state_->hasRenderer = std::move(hasRenderer);
    state_->scopes["0"] = Handle<Scope>(new Scope(state_, "0", 0, nullptr));
}

Database::~Database()
{
    clear();
}

IScope* Database::get_global_scope() const
{
    return get_scope("0");
}

IScope* Database::create_scope(IScope* parent, Uint8 privacy_level, bool)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    Scope* owner = parent != nullptr ? dynamic_cast<Scope*>(parent) : nullptr;
    // The global scope is looked up directly, since get_global_scope() would lock the same mutex
    // again.
    if (parent == nullptr) {
        const auto global = state_->scopes.find("0");
        owner = global != state_->scopes.end() ? global->second.get() : nullptr;
    }
    // A child has to be more private than its parent, so privacy grows strictly from the global
    // scope down, which the climb in place() relies on. Scopes of another database and removed
    // ones are refused.
    if (owner == nullptr || owner->state != state_ || owner->removed || privacy_level <= owner->privacy)
        return nullptr;
    const std::string id = std::to_string(state_->nextScopeId++);
    auto* scope = new Scope(state_, id, privacy_level, owner);
    // One reference is for the map, the other for the caller.
    scope->retain();
    state_->scopes[id] = Handle<Scope>(scope);
    return scope;
}

IScope* Database::get_scope(const char* id) const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    const auto found = id != nullptr ? state_->scopes.find(id) : state_->scopes.end();
    if (found == state_->scopes.end())
        return nullptr;
    // Retained under the lock, before another thread can take the scope out of the map.
    found->second->retain();
    return found->second.get();
}

Sint32 Database::remove_scope(const char* id)
{
    // Holds the removed scopes past the lock, so they are destroyed without it, and keeps the
    // pointer `removed` valid while entries leave the map. Removing "1" with its child "2" takes
    // both, and transactions open in them get -2 on commit.
    std::vector<Handle<Scope>> gone;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto found = id != nullptr ? state_->scopes.find(id) : state_->scopes.end();
        if (found == state_->scopes.end() || found->first == "0")
            return -1;
        const Scope* removed = found->second.get();
        for (auto it = state_->scopes.begin(); it != state_->scopes.end();) {
            if (it->second->isWithin(removed)) {
                it->second->removed = true;
                gone.push_back(it->second);
                it = state_->scopes.erase(it);
            } else {
                ++it;
            }
        }
        for (const Handle<Scope>& scope : gone)
            scope->elements.clear();
    }
    return 0;
}

void Database::seed(const char* name, Element* element)
{
    Handle<Element> owned(element);
    std::lock_guard<std::mutex> lock(state_->mutex);
    const auto global = state_->scopes.find("0");
    if (global != state_->scopes.end())
        global->second->elements[name] = std::move(owned);
}

void Database::clear()
{
    std::map<std::string, Handle<Scope>> gone;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // The swap empties the shared map at once and lets the scopes be destroyed after the lock
        // is released. Those that callers still hold are marked removed and emptied, so they hand
        // out no new transactions.
        gone.swap(state_->scopes);
        for (auto& [id, scope] : gone) {
            scope->removed = true;
            scope->elements.clear();
        }
    }
}

} // namespace ptsdk::core
