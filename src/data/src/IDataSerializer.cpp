#include "data/src/IDataSerializer.h"

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"

#include <string>

namespace Qvx {

namespace {

// A class pattern as far as walks need to tell patterns apart: a name, a name followed by ".*" (every class
// whose name starts with it), or anything else, which may meet every class.
struct ClassPattern
{
    enum Kind
    {
        Name,
        Prefix,
        Unknown,
    };
    Kind kind = Unknown;
    std::string text;

    explicit ClassPattern(const std::string& pattern)
    {
        const bool prefix = pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0;
        text = prefix ? pattern.substr(0, pattern.size() - 2) : pattern;
        kind = text.empty() ? Unknown : prefix ? Prefix : Name;
        for (char c : text) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                kind = Unknown;
        }
    }
    bool startsWith(const std::string& prefix) const { return text.compare(0, prefix.size(), prefix) == 0; }
};

bool mayMeet(const std::string& a, const std::string& b)
{
    const ClassPattern p(a);
    const ClassPattern q(b);
    if (p.kind == ClassPattern::Unknown || q.kind == ClassPattern::Unknown)
        return true;
    if (p.kind == ClassPattern::Name && q.kind == ClassPattern::Name)
        return p.text == q.text;
    if (p.kind == ClassPattern::Prefix && q.kind == ClassPattern::Prefix)
        return p.startsWith(q.text) || q.startsWith(p.text);
    return p.kind == ClassPattern::Prefix ? q.startsWith(p.text) : p.startsWith(q.text);
}

// Runs `work`, turning a standard exception into the chain's "step failed" error of the step from version v.
template <typename Work> void asStep(uint64_t v, Work&& work)
{
    // Steps index lists and maps of stored data: a fault of the data may surface as any standard exception.
    // Callers get one kind of "cannot load", naming where the lift stopped.
    try {
        work();
    } catch (const DataException&) {
        throw;
    } catch (const std::exception& error) {
        throw DataException("Migration step %1% (data version %1% to %2%) failed: %3%")
            .arg(v)
            .arg(v + 1)
            .arg(error.what());
    }
}

} // namespace

bool IDataUpdater::describeWalk(Walk&) const
{
    return false;
}

namespace {

bool anyMeet(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (const std::string& p : a) {
        for (const std::string& q : b) {
            if (mayMeet(p, q))
                return true;
        }
    }
    return false;
}

} // namespace

bool IDataUpdater::Walk::mayFollowInOneWalk(const Walk& earlier) const
{
    std::vector<std::string> matched;
    for (const Rule& rule : earlier.rules)
        matched.push_back(rule.classes);
    return !anyMeet(touchedBelow, matched) && !anyMeet(createdBelow, matched)
        && !anyMeet(touchedBelow, earlier.touchedBelow) && !anyMeet(touchedBelow, earlier.createdBelow)
        && !anyMeet(createdBelow, earlier.touchedBelow);
}

void IDataUpdater::Walk::run(DynamicValue& root, const std::vector<const Walk*>& walks)
{
    DynamicValueVisitor visitor;
    visitor.setLocalActions(true);
    for (const Walk* walk : walks) {
        for (const Rule& rule : walk->rules)
            visitor.addClassRule(rule.test, rule.action);
    }
    visitor.visit(root);
}

void IDataUpdater::Walk::runStep(const IDataUpdater& step, DynamicValue& root)
{
    Walk walk;
    if (step.describeWalk(walk))
        run(root, { &walk });
}

IDataSerializer::IDataSerializer() = default;

IDataSerializer::~IDataSerializer()
{
    for (auto& step : steps_)
        step.reset();
    hook_ = nullptr;
}

IDataUpdater* IDataSerializer::addUpdater(IDataUpdater* step)
{
    return addUpdater(std::unique_ptr<IDataUpdater>(step));
}

IDataUpdater* IDataSerializer::addUpdater(std::unique_ptr<IDataUpdater> step)
{
    steps_.push_back(std::move(step));
    return steps_.back().get();
}

void IDataSerializer::setPostUpdateHook(PostUpdateHook hook)
{
    hook_ = std::move(hook);
}

bool IDataSerializer::updateData(DynamicValue& tree, uint64_t storedVersion, DataSerializerUserData* userData) const
{
    const bool changed = storedVersion != version();
    if (storedVersion > version())
        throw DataException("Data too recent for this software version");
    const auto stepFrom = [this](uint64_t v) -> IDataUpdater* {
        for (const auto& candidate : steps_) {
            if (candidate->sourceVersion() == v)
                return candidate.get();
        }
        return nullptr;
    };
    for (uint64_t v = storedVersion; v < version();) {
        IDataUpdater* step = stepFrom(v);
        // Without the step the tree would be translated half-lifted: refuse instead.
        if (!step)
            throw DataException("No migration step from data version %1%").arg(v);
        // Consecutive steps that describe their walks and keep out of each other's way run in one walk; each
        // action still fails as its own step.
        std::vector<IDataUpdater::Walk> walks(1);
        if (step->describeWalk(walks.front())) {
            for (uint64_t next = v + 1; next < version(); ++next) {
                IDataUpdater* later = stepFrom(next);
                IDataUpdater::Walk walk;
                if (!later || !later->describeWalk(walk))
                    break;
                bool fits = true;
                for (const IDataUpdater::Walk& earlier : walks)
                    fits = fits && walk.mayFollowInOneWalk(earlier);
                if (!fits)
                    break;
                walks.push_back(std::move(walk));
            }
        }
        if (walks.size() < 2) {
            asStep(v, [&] { step->update(tree, userData); });
            ++v;
            continue;
        }
        std::vector<const IDataUpdater::Walk*> order;
        for (std::size_t i = 0; i < walks.size(); ++i) {
            for (IDataUpdater::Walk::Rule& rule : walks[i].rules) {
                rule.action = [action = std::move(rule.action), from = v + i](
                                  DynamicValue& node) { asStep(from, [&] { action(node); }); };
            }
            order.push_back(&walks[i]);
        }
        IDataUpdater::Walk::run(tree, order);
        v += walks.size();
    }
    bool hookChanged = false;
    if (hook_) {
        try {
            hookChanged = hook_(tree);
        } catch (const DataException&) {
            throw;
        } catch (const std::exception& error) {
            throw DataException("The update after migration to data version %1% failed: %2%")
                .arg(version())
                .arg(error.what());
        }
    }
    return changed || hookChanged;
}

} // namespace Qvx
