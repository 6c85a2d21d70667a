#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace Qvx {

// An ordered tree of values. A node owns its children (in order) and knows its parent; the root holds a
// default value. A path is the child index at every level, outermost first; the empty path is the root.
template <typename T> class Tree
{
public:
    struct Node
    {
        T value {};
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };
    using Path = std::deque<int>;

    Node* root() { return &root_; }
    const Node* root() const { return &root_; }

    // Null when the path does not exist.
    Node* nodeAt(const Path& path)
    {
        Node* node = &root_;
        for (int i : path) {
            if (i < 0 || i >= static_cast<int>(node->children.size()))
                return nullptr;
            node = node->children[i].get();
        }
        return node;
    }

    static int indexInParent(const Node* node)
    {
        if (!node->parent)
            return -1;
        const auto& siblings = node->parent->children;
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == node)
                return static_cast<int>(i);
        return -1;
    }

    static Path pathOf(const Node* node)
    {
        Path path;
        for (; node && node->parent; node = node->parent)
            path.push_front(indexInParent(node));
        return path;
    }

    // The path of the node holding `value` (depth-first search); empty when none does.
    template <typename V> Path pathOfValue(const V& value) const
    {
        Path path;
        findValue(&root_, value, path);
        return path;
    }

    static int depthOf(const Node* node)
    {
        int depth = 0;
        for (; node && node->parent; node = node->parent)
            ++depth;
        return depth;
    }

    Node* insertChild(Node* parent, int index, T value)
    {
        auto node = std::make_unique<Node>();
        node->value = std::move(value);
        return insertNode(parent, index, std::move(node));
    }
    Node* insertNode(Node* parent, int index, std::unique_ptr<Node> node)
    {
        node->parent = parent;
        Node* raw = node.get();
        parent->children.insert(parent->children.begin() + index, std::move(node));
        return raw;
    }
    std::unique_ptr<Node> takeChild(Node* parent, int index)
    {
        std::unique_ptr<Node> node = std::move(parent->children[index]);
        parent->children.erase(parent->children.begin() + index);
        node->parent = nullptr;
        return node;
    }
    void eraseChild(Node* parent, int index) { takeChild(parent, index).reset(); }

    // Every descendant of `node` (not itself), each before its children, siblings in child order; top-level
    // nodes have depth 0. `function` returns nothing; the walk uses an explicit stack.
    static void forEachDescendant(Node* node, const std::function<void(Node*, int)>& function)
    {
        const int start = depthOf(node);
        std::vector<std::pair<Node*, int>> stack;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.emplace_back(it->get(), start);
        while (!stack.empty()) {
            auto [current, depth] = stack.back();
            stack.pop_back();
            function(current, depth);
            for (auto it = current->children.rbegin(); it != current->children.rend(); ++it)
                stack.emplace_back(it->get(), depth + 1);
        }
    }

private:
    template <typename V> static bool findValue(const Node* node, const V& value, Path& path)
    {
        for (std::size_t i = 0; i < node->children.size(); ++i) {
            path.push_back(static_cast<int>(i));
            if (node->children[i]->value.get() == value || findValue(node->children[i].get(), value, path))
                return true;
            path.pop_back();
        }
        return false;
    }

    Node root_;
};

} // namespace Qvx
