#include "Database.h"

#include "Element.h"

#include <map>
#include <string>
#include <vector>

namespace ptsdk::core {

class Scope;

struct DatabaseState
{
    std::mutex mutex;
    Handle<Logging> logging;
    Uint64 nextScopeId = 1;
    std::map<std::string, Handle<Scope>> scopes;
};

namespace {

Element* asElement(const IInterface* object)
{
    if (object == nullptr)
        return nullptr;
    Handle<const IElement> element(object->get_interface<IElement>());
    return const_cast<Element*>(dynamic_cast<const Element*>(element.get()));
}

} // namespace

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
    const Handle<Scope> parent;
    // Guarded by the state's mutex.
    bool removed = false;
    std::map<std::string, Handle<Element>> elements;
};

class Transaction : public InterfaceImpl<ITransaction>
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
    }

    Sint32 commit() override
    {
        if (!open_)
            return -1;
        open_ = false;
        Sint32 result = 0;
        {
            std::lock_guard<std::mutex> lock(scope_->state->mutex);
            if (scope_->removed) {
                result = -2;
            } else {
                for (const Pending& change : pending_) {
                    if (change.scope->removed)
                        continue;
                    if (change.element)
                        change.scope->elements[change.name] = Handle<Element>(change.element->clone());
                    else
                        change.scope->elements.erase(change.name);
                }
            }
        }
        pending_.clear();
        return result;
    }

    void abort() override
    {
        open_ = false;
        pending_.clear();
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
        names_[element.get()] = { element, name };
        return static_cast<const IInterface*>(static_cast<IElement*>(element.extract()));
    }

    IInterface* edit(const char* name) override
    {
        Scope* where = nullptr;
        bool own = false;
        Handle<Element> element = visible(name, &where, &own);
        if (!element)
            return nullptr;
        if (!own) {
            element = element->clone();
            pending_.push_back({ where, name, element });
        }
        names_[element.get()] = { element, name };
        return static_cast<IElement*>(element.extract());
    }

    IInterface* create(const char* type_name) override
    {
        if (!open_)
            return nullptr;
        return static_cast<IElement*>(Element::create(type_name));
    }

    Sint32 store(IInterface* object, const char* name, Uint8 privacy) override
    {
        Element* element = asElement(object);
        if (element == nullptr || name == nullptr || *name == 0)
            return -1;
        if (!open_)
            return -2;
        if (names_.count(element) != 0)
            return -3;
        element->retain();
        place(Handle<Element>(element), name, privacy);
        return 0;
    }

    Sint32 remove(const char* name) override
    {
        if (!open_)
            return -2;
        Scope* where = nullptr;
        if (!visible(name, &where, nullptr))
            return -1;
        pending_.push_back({ where, name, Handle<Element>() });
        return 0;
    }

    Sint32 copy(const char* source, const char* target, Uint8 privacy) override
    {
        if (!open_)
            return -2;
        Handle<Element> element = visible(source, nullptr, nullptr);
        if (!element || target == nullptr || *target == 0)
            return -1;
        place(Handle<Element>(element->clone()), target, privacy);
        return 0;
    }

    const char* name_of(const IInterface* object) const override
    {
        const auto found = names_.find(asElement(object));
        return found == names_.end() ? nullptr : found->second.second.c_str();
    }

private:
    struct Pending
    {
        Scope* scope;
        std::string name;
        Handle<Element> element; // empty: removal
    };

    void place(Handle<Element> element, const char* name, Uint8 privacy)
    {
        Scope* target = scope_.get();
        while (target->privacy > privacy && target->parent)
            target = target->parent.get();
        names_[element.get()] = { element, name };
        pending_.push_back({ target, name, std::move(element) });
    }

    // The element the transaction sees under `name`: its own latest change in the nearest scope that has
    // one, else the database's. `own` tells whether it is one of the transaction's own objects.
    Handle<Element> visible(const char* name, Scope** where, bool* own)
    {
        if (!open_ || name == nullptr)
            return Handle<Element>();
        for (Scope* s = scope_.get(); s != nullptr; s = s->parent.get()) {
            const Pending* change = nullptr;
            for (auto it = pending_.rbegin(); it != pending_.rend() && change == nullptr; ++it)
                if (it->scope == s && it->name == name)
                    change = &*it;
            if (change != nullptr) {
                if (!change->element)
                    continue; // removed here: the parent's element shows through
                if (where != nullptr)
                    *where = s;
                if (own != nullptr)
                    *own = true;
                return change->element;
            }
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

    Handle<Scope> scope_;
    bool open_ = true;
    std::vector<Pending> pending_;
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

Database::Database(Handle<Logging> logging)
    : state_(std::make_shared<DatabaseState>())
{
    state_->logging = std::move(logging);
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
    if (parent == nullptr) {
        const auto global = state_->scopes.find("0");
        owner = global != state_->scopes.end() ? global->second.get() : nullptr;
    }
    if (owner == nullptr || owner->state != state_ || owner->removed || privacy_level <= owner->privacy)
        return nullptr;
    const std::string id = std::to_string(state_->nextScopeId++);
    auto* scope = new Scope(state_, id, privacy_level, owner);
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
    found->second->retain();
    return found->second.get();
}

Sint32 Database::remove_scope(const char* id)
{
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

void Database::clear()
{
    std::map<std::string, Handle<Scope>> gone;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        gone.swap(state_->scopes);
        for (auto& [id, scope] : gone) {
            scope->removed = true;
            scope->elements.clear();
        }
    }
}

} // namespace ptsdk::core
