#include "data/src/DynamicValueVisitor.h"

#include <atomic>
#include <functional>

namespace Qvx {

namespace {

// A set of class numbers: the first 126 classes a thread's walks meet get a number of their own, every later
// class shares number 127, which every rule is taken to want; number 126 stands for byte-array values.
struct ClassSet
{
    uint64_t bits[2] = { 0, 0 };

    static constexpr uint32_t Texts = 126;
    static constexpr uint32_t Shared = 127;
    void add(uint32_t number) { bits[number >> 6] |= uint64_t(1) << (number & 63); }
    ClassSet& operator|=(const ClassSet& other)
    {
        bits[0] |= other.bits[0];
        bits[1] |= other.bits[1];
        return *this;
    }
    bool meets(const ClassSet& other) const { return (bits[0] & other.bits[0]) || (bits[1] & other.bits[1]); }
    static ClassSet allBut(const ClassSet& other) { return ClassSet { { ~other.bits[0], ~other.bits[1] } }; }
};

// The calling thread's class numbers and walk epoch. Epochs come from one process-wide count, so a summary
// learnt on one thread is never trusted on another (class numbers differ between threads).
struct ClassNumbers
{
    std::vector<uint8_t> numberOfName; // by class-name id: number + 1, 0 when not numbered yet
    std::vector<uint32_t> nameOfNumber;
    uint32_t epoch = 0;

    ClassSet of(uint32_t nameId)
    {
        ClassSet set;
        if (nameId == 0)
            return set;
        if (nameId >= numberOfName.size())
            numberOfName.resize(nameId + 1, 0);
        uint8_t& number = numberOfName[nameId];
        if (number == 0) {
            const auto next = static_cast<uint32_t>(nameOfNumber.size());
            if (next < ClassSet::Texts) {
                nameOfNumber.push_back(nameId);
                number = static_cast<uint8_t>(next + 1);
            } else {
                number = ClassSet::Shared + 1;
            }
        }
        set.add(number - 1u);
        return set;
    }
};

ClassNumbers& classNumbers()
{
    static std::atomic<uint32_t> epochs { 0 };
    thread_local ClassNumbers numbers;
    if (numbers.epoch == 0)
        numbers.epoch = ++epochs;
    return numbers;
}

} // namespace

struct DynamicValueVisitor::Impl_
{
    struct Rule
    {
        Predicate predicate; // empty for a class rule and a byte-array rule
        Action action;
        ClassTest test;
        // The test's answer per class-name id: 0 not asked yet, 1 no, 2 yes.
        std::vector<uint8_t> answers;
        bool texts = false; // a rule for byte-array values

        bool wantsClass(uint32_t id)
        {
            if (id == 0)
                return false;
            if (id >= answers.size())
                answers.resize(id + 1, 0);
            uint8_t& answer = answers[id];
            if (answer == 0)
                answer = test(id) ? 2 : 1;
            return answer == 2;
        }
        bool matches(const DynamicValue& node)
        {
            if (texts)
                return node.holds<PaintData::ByteArray>();
            if (!test)
                return predicate(node);
            const DynamicValue::Dictionary* dictionary = dictionaryOf(const_cast<DynamicValue&>(node));
            return dictionary && wantsClass(dictionary->typeName);
        }
    };

    // The classes some rule wants, among the numbered ones (and the shared number).
    const ClassSet& wanted(ClassNumbers& numbers)
    {
        if (wantedCount != numbers.nameOfNumber.size() || wantedCount == 0) {
            wantedSet = ClassSet();
            wantedSet.add(ClassSet::Shared);
            if (anyTextRule)
                wantedSet.add(ClassSet::Texts);
            for (uint32_t n = 0; n < numbers.nameOfNumber.size(); ++n) {
                for (Rule& rule : rules) {
                    if (rule.test && rule.wantsClass(numbers.nameOfNumber[n])) {
                        wantedSet.add(n);
                        break;
                    }
                }
            }
            wantedCount = numbers.nameOfNumber.size();
        }
        return wantedSet;
    }

    std::vector<Rule> rules;
    // Whether the rules that can match a dictionary are all class rules, few enough for one mask (63 bits).
    bool byClass() const { return !anyValueRule && rules.size() <= 63; }
    // The class rules for a class, by class-name id, as a mask of rule positions (bit 63 of an entry: known).
    uint64_t rulesFor(uint32_t id)
    {
        if (id >= masks.size())
            masks.resize(id + 1, 0);
        uint64_t& mask = masks[id];
        if (mask == 0) {
            mask = uint64_t(1) << 63;
            for (std::size_t i = 0; i < rules.size(); ++i) {
                if (rules[i].test && rules[i].wantsClass(id))
                    mask |= uint64_t(1) << i;
            }
        }
        return mask & ~(uint64_t(1) << 63);
    }
    std::vector<uint64_t> masks;
    // Whether some rule may match a node that is not a dictionary: only then are primitive members visited.
    bool anyValueRule = false;
    // Whether some rule is for byte-array values: then the primitive members of a dictionary are looked at.
    bool anyTextRule = false;
    bool localActions = false;
    DynamicValue* parent = nullptr;

    ClassSet walk(DynamicValue& node);
    // Set by the walk of an array, as it returns: every element was a dictionary of one class with nothing
    // classed below it and no text. Read right after walking a member.
    bool plainList = false;
    // The dictionaries the walk is inside, outermost first.
    std::vector<DynamicValue::Dictionary*> path;
    ClassSet wantedSet;
    std::size_t wantedCount = 0;
};

DynamicValueVisitor::DynamicValueVisitor()
    : d(std::make_unique<Impl_>())
{
}

DynamicValueVisitor::~DynamicValueVisitor() = default;

void DynamicValueVisitor::addRule(Predicate predicate, Action action)
{
    d->rules.push_back({ std::move(predicate), std::move(action), ClassTest(), {}, false });
    d->anyValueRule = true;
    d->masks.clear();
}

void DynamicValueVisitor::addClassRule(ClassTest test, Action action)
{
    if (!test)
        test = [](uint32_t) -> bool { throw std::bad_function_call(); };
    d->rules.push_back({ Predicate(), std::move(action), std::move(test), {}, false });
    d->wantedCount = 0;
    d->masks.clear();
}

void DynamicValueVisitor::addByteArrayRule(Action action)
{
    d->rules.push_back({ Predicate(), std::move(action), ClassTest(), {}, true });
    d->anyTextRule = true;
    d->wantedCount = 0;
    d->masks.clear();
}

void DynamicValueVisitor::setLocalActions(bool local)
{
    d->localActions = local;
}

DynamicValue* DynamicValueVisitor::parent() const
{
    return d->parent;
}

void DynamicValueVisitor::visit(DynamicValue& root)
{
    d->path.clear();
    try {
        d->walk(root);
    } catch (...) {
        // What the walk had learnt of the dictionaries it was inside no longer holds.
        for (DynamicValue::Dictionary* dictionary : d->path)
            dictionary->summaryEpoch = 0;
        d->path.clear();
        d->parent = nullptr;
        throw;
    }
    d->parent = nullptr;
}

DynamicValue::Dictionary* DynamicValueVisitor::dictionaryOf(DynamicValue& value)
{
    return value.dictionaryIf();
}

// Returns the classes of the node and of everything below it (only used when the actions are local).
ClassSet DynamicValueVisitor::Impl_::walk(DynamicValue& node)
{
    Impl_* const d = this;
    d->plainList = false;
    ClassNumbers& numbers = classNumbers();
    const bool learn = d->localActions;
    // Passing over is sound for any visitor: an action runs only after the dictionaries above it are marked.
    const bool skip = !d->anyValueRule;
    if (skip) {
        const DynamicValue::Dictionary* dictionary = dictionaryOf(node);
        if (dictionary && dictionary->summaryEpoch == numbers.epoch) {
            ClassSet classes = numbers.of(dictionary->typeName);
            classes |= ClassSet { { dictionary->classesBelow[0], dictionary->classesBelow[1] } };
            if (!classes.meets(d->wanted(numbers)))
                return classes; // no rule wants anything here or below
        }
    }

    DynamicValue* const saved = d->parent;
    const auto run = [d, learn, &node](Impl_::Rule& rule) {
        // The action may edit this node, or keep it and edit it later: nothing learnt of the dictionaries
        // above it holds any longer, until a walk with local actions learns it again. A local action leaves
        // the members of the dictionaries above alone, so what they hold stays where it was learnt; the classes
        // it adds below reach them as this walk learns its way back up.
        if (!learn) {
            for (DynamicValue::Dictionary* above : d->path)
                above->summaryEpoch = 0;
        }
        if (DynamicValue::Dictionary* dictionary = dictionaryOf(node))
            dictionary->summaryEpoch = 0;
        rule.action(node);
    };
    if (const DynamicValue::Dictionary* dictionary = dictionaryOf(node); dictionary && d->byClass()) {
        // Only class rules can match a dictionary: the rules for its class, in order, asked again after each
        // action, which may have changed the class.
        uint64_t rules = d->rulesFor(dictionary->typeName);
        while (rules) {
            const auto i = static_cast<unsigned>(__builtin_ctzll(rules));
            run(d->rules[i]);
            dictionary = dictionaryOf(node);
            if (!dictionary) {
                // No longer a dictionary: the later rules are asked as values.
                for (std::size_t k = i + 1; k < d->rules.size(); ++k) {
                    if (d->rules[k].matches(node))
                        run(d->rules[k]);
                }
                break;
            }
            rules = d->rulesFor(dictionary->typeName) & (~uint64_t(0) << (i + 1)); // i < 63
        }
    } else {
        for (Impl_::Rule& rule : d->rules) {
            if (rule.matches(node))
                run(rule);
        }
    }

    ClassSet classes;
    if (DynamicValue::Dictionary* dictionary = dictionaryOf(node)) {
        // A dictionary learnt and not edited since keeps its members where they were: only those that held a
        // dictionary or an array need a look (the first 64; any later member is always looked at).
        const bool known = skip && dictionary->summaryEpoch == numbers.epoch;
        const std::size_t knownSize = dictionary->members.size();
        const uint64_t containers = known && !d->anyTextRule ? dictionary->containerMembers : ~uint64_t(0);
        const uint64_t plainLists = known ? dictionary->plainListMembers : 0;
        uint64_t seenContainers = 0;
        uint64_t seenPlainLists = 0;
        bool reliable = true; // the member set kept its size, so positions still hold
        d->path.push_back(dictionary);
        // What a known dictionary held below stays true of the members not looked at (its byte arrays).
        ClassSet below;
        if (known)
            below = ClassSet { { dictionary->classesBelow[0], dictionary->classesBelow[1] } };
        // Walk by id rather than by position alone, so that an action that removes or adds members of this
        // node through parent() neither skips nor repeats a member.
        std::size_t index = 0;
        uint32_t id = 0;
        bool first = true;
        while (dictionaryOf(node) == dictionary) {
            DynamicValue::MemberMap& members = dictionary->members;
            if (!first) {
                if (index < members.size() && members.nth(index).first == id)
                    ++index;
                else
                    index = static_cast<std::size_t>(members.upper_bound(id) - members.begin());
            }
            if (members.size() != knownSize)
                reliable = false;
            if (reliable && index < 64 && !(containers >> index & 1)) {
                // Known to hold no dictionary or array: on to the next member that may.
                const uint64_t later = index + 1 < 64 ? containers & (~uint64_t(0) << (index + 1)) : 0;
                index = later ? static_cast<std::size_t>(__builtin_ctzll(later)) : 64;
            }
            if (index >= members.size())
                break;
            first = false;
            id = members.nth(index).first;
            DynamicValue& member = members.nth(index).second;
            const int kind = member.kind();
            if (kind != DynamicValue::Kind_Dictionary && kind != DynamicValue::Kind_Array) {
                // Nothing lies below a primitive or an empty value, and no class rule matches it; a byte array
                // is noted, and given to the byte-array rules.
                const bool text = member.holds<PaintData::ByteArray>();
                if (text)
                    below.add(ClassSet::Texts);
                if (!d->anyValueRule && !(text && d->anyTextRule))
                    continue;
            } else if (index < 64) {
                const uint64_t bit = uint64_t(1) << index;
                seenContainers |= bit;
                if (reliable && (plainLists & bit) && kind == DynamicValue::Kind_Array) {
                    // A list of plain records learnt and not edited since: its first element's class stands
                    // for all of them.
                    DynamicValue::Array& elements = *member.array();
                    const DynamicValue::Dictionary* first = elements.empty() ? nullptr : dictionaryOf(elements[0]);
                    if (first) {
                        const ClassSet only = numbers.of(first->typeName);
                        if (!only.meets(d->wanted(numbers))) {
                            below |= only;
                            seenPlainLists |= bit;
                            continue;
                        }
                    }
                }
            }
            d->parent = &node;
            below |= walk(member);
            if (d->plainList && index < 64)
                seenPlainLists |= uint64_t(1) << index;
        }
        d->path.pop_back();
        if (learn && dictionaryOf(node) == dictionary) {
            dictionary->classesBelow[0] = below.bits[0];
            dictionary->classesBelow[1] = below.bits[1];
            dictionary->containerMembers = seenContainers;
            dictionary->plainListMembers = seenPlainLists;
            dictionary->summaryEpoch = reliable ? numbers.epoch : 0;
        }
        classes = numbers.of(dictionary->typeName);
        classes |= below;
    } else if (node.isArray()) {
        bool plain = !node.array()->empty();
        uint32_t plainClass = 0;
        for (std::size_t i = 0; node.isArray() && i < node.array()->size(); ++i) {
            DynamicValue& element = (*node.array())[i];
            if (!element.isDictionary() && !element.isArray()) {
                plain = false;
                const bool text = element.holds<PaintData::ByteArray>();
                if (text)
                    classes.add(ClassSet::Texts);
                if (!d->anyValueRule && !(text && d->anyTextRule))
                    continue;
            }
            const ClassSet elementClasses = walk(element);
            classes |= elementClasses;
            if (plain) {
                // A plain record: a dictionary whose class is all that lies at and below it.
                const DynamicValue::Dictionary* record = dictionaryOf(element);
                const uint32_t type = record ? record->typeName : 0;
                plain = type != 0 && (i == 0 || type == plainClass)
                    && !elementClasses.meets(ClassSet::allBut(numbers.of(type)));
                plainClass = type;
            }
        }
        d->plainList = plain && node.isArray();
        d->parent = saved;
        return classes;
    }
    d->parent = saved;
    return classes;
}

bool ruleIsDictionary(const DynamicValue& value)
{
    return value.isDictionary();
}

void ruleClearValue(DynamicValue& value)
{
    value = DynamicValue();
}

ActionConformToSchema::ActionConformToSchema(const DynamicValue* schema)
    : schema_(schema)
{
}

void ActionConformToSchema::operator()(DynamicValue& node)
{
    if (!schema_ || !schema_->isDictionary() || !node.isDictionary() || !node.hasTypeName())
        return;
    const DynamicValue* tmpl = schema_->findMember(node.typeNameId());
    if (!tmpl || !tmpl->isDictionary())
        return;
    // Both member sets are in id order: one merge builds the conformed set at its final size.
    const DynamicValue::MemberMap& wanted = tmpl->dictionary().members;
    DynamicValue::MemberMap& members = node.dictionary().members;
    DynamicValue::MemberMap conformed;
    conformed.reserve(wanted.size());
    auto have = members.begin();
    for (const auto& [id, value] : wanted) {
        while (have != members.end() && have->first < id)
            ++have; // an extra member: dropped
        if (have != members.end() && have->first == id)
            conformed.try_emplace(id, std::move(have->second));
        else
            conformed.try_emplace(id, value);
    }
    members.swap(conformed);
}

} // namespace Qvx
