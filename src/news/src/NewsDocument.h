#pragma once

#include <QString>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qvxqt::News {

// The structured text of one news entry: texts, titles, lists and groups. Made by the reader and not changed
// afterwards, so any thread may read it.
class NewsDocument
{
public:
    enum Type : int
    {
        None = 0,
        Info = 1,
        Warning = 2,
        Error = 3,
    };

    // Scoped: its names are also those of the item classes.
    enum class ItemKind : int
    {
        Composite = 0,
        Text = 1,
        List = 2,
        Title = 3,
        Group = 4,
    };

    // Consumers tell the items apart by `kind` or by a dynamic cast.
    struct Item
    {
        explicit Item(ItemKind k)
            : kind(k)
        {
        }
        virtual ~Item() = default;
        ItemKind kind;
        std::unordered_map<std::string, std::string> properties;
    };

    struct Composite : Item
    {
        Composite()
            : Item(ItemKind::Composite)
        {
        }
        std::vector<std::shared_ptr<Item>> children;

    protected:
        explicit Composite(ItemKind k)
            : Item(k)
        {
        }
    };

    struct Text : Item
    {
        Text()
            : Item(ItemKind::Text)
        {
        }
        // The inner markup of the "text" element, as written.
        QString text;
    };

    struct List : Composite
    {
        List()
            : Composite(ItemKind::List)
        {
        }
    };

    struct Title : Composite
    {
        Title()
            : Composite(ItemKind::Title)
        {
        }
    };

    struct Group : Composite
    {
        Group()
            : Composite(ItemKind::Group)
        {
        }
        QString title;
    };

    // Null when the entry has no document.
    std::shared_ptr<Composite> root;
    int type = None;
};

} // namespace Qvxqt::News
