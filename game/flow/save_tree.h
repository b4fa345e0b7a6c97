#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace fog {

// The save as its own writer lays it out, read in one pass into a flat tree instead of the XML library's
// document: elements with either child elements or text, no entities, comments, declarations other than
// the first line, carriage returns or bytes outside printable ASCII, and no attributes but the card
// element's own. Anything else is left to the XML library, so every file that is not in this form is read
// (and refused) exactly as before. Nodes answer the few calls the reader makes of the library's nodes, with
// the same answers for the same markup.
class SaveTree;

class SaveNode {
  public:
    SaveNode() = default;

    explicit operator bool() const { return tree_ != nullptr; }
    bool operator!() const { return tree_ == nullptr; }
    // Every node is an element: text is held by its element, whitespace between elements is dropped.
    pugi::xml_node_type type() const { return tree_ ? pugi::node_element : pugi::node_null; }
    const char* name() const;

    struct Text {
        const char* value;
        const char* get() const { return value; }
    };
    // The element's text, "" when it has none (or child elements instead).
    Text text() const;
    // The same two with their lengths, which the scan knows.
    std::string_view name_view() const;
    std::string_view text_view() const;

    SaveNode child(const char* name) const;

    class Iterator {
      public:
        Iterator(const SaveTree* tree, std::uint32_t at, const char* name)
            : tree_(tree), at_(at), name_(name) {}
        SaveNode operator*() const { return SaveNode(tree_, at_); }
        Iterator& operator++();
        bool operator!=(const Iterator& o) const { return at_ != o.at_; }

      private:
        const SaveTree* tree_;
        std::uint32_t at_;
        const char* name_;  // only the children of this name, or all when none
    };
    struct Range {
        Iterator b, e;
        Iterator begin() const { return b; }
        Iterator end() const { return e; }
    };
    Range children() const;
    Range children(const char* name) const;

  private:
    friend class SaveTree;
    SaveNode(const SaveTree* tree, std::uint32_t at) : tree_(tree), at_(at) {}
    const SaveTree* tree_ = nullptr;
    std::uint32_t at_ = 0;
};

class SaveTree {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::size_t kKeptItems = 1 << 18;  // 6,000 cards in stacks of three are 36,000

    // Reads `text` (size bytes, followed by a NUL) into the tree. False, with `text` untouched, when the
    // text is not in the writer's form or nests elements deeper than `max_depth`; true, with the names and
    // texts cut in place, when it is. Such a text has no NUL, no declarations and nothing but ASCII.
    bool read(char* text, std::size_t size, int max_depth);
    // Lets go of the node list when a huge file made it larger than a real board needs.
    void trim() {
        if (items_.capacity() > kKeptItems) std::vector<Item>().swap(items_);
    }
    // The document: its child is the top element.
    SaveNode document() const { return SaveNode(this, 0); }

  private:
    friend class SaveNode;
    struct Item {
        std::uint32_t name = 0, name_size = 0;  // offsets in the text
        std::uint32_t text = kNone, text_size = 0;
        std::uint32_t first = kNone, last = kNone, next = kNone;
        bool attributes = false;  // the card element's, between its name and '>'
    };
    const char* base_ = "";
    std::vector<Item> items_;
    std::vector<std::uint32_t> open_;

    bool scan(char* text, std::size_t size, int max_depth);
    std::uint32_t next_named(std::uint32_t at, const char* name) const {
        while (at != kNone && name && std::strcmp(base_ + items_[at].name, name) != 0) at = items_[at].next;
        return at;
    }
};

inline const char* SaveNode::name() const {
    return tree_ ? tree_->base_ + tree_->items_[at_].name : "";
}

inline SaveNode::Text SaveNode::text() const {
    if (!tree_ || tree_->items_[at_].text == SaveTree::kNone) return {""};
    return {tree_->base_ + tree_->items_[at_].text};
}

inline std::string_view SaveNode::name_view() const {
    if (!tree_) return {};
    const SaveTree::Item& item = tree_->items_[at_];
    return {tree_->base_ + item.name, item.name_size};
}

inline std::string_view SaveNode::text_view() const {
    if (!tree_ || tree_->items_[at_].text == SaveTree::kNone) return {};
    const SaveTree::Item& item = tree_->items_[at_];
    return {tree_->base_ + item.text, item.text_size};
}

inline SaveNode SaveNode::child(const char* name) const {
    if (!tree_) return {};
    const std::uint32_t at = tree_->next_named(tree_->items_[at_].first, name);
    return at == SaveTree::kNone ? SaveNode() : SaveNode(tree_, at);
}

inline SaveNode::Iterator& SaveNode::Iterator::operator++() {
    at_ = tree_->next_named(tree_->items_[at_].next, name_);
    return *this;
}

inline SaveNode::Range SaveNode::children() const {
    const std::uint32_t first = tree_ ? tree_->items_[at_].first : SaveTree::kNone;
    return {Iterator(tree_, first, nullptr), Iterator(tree_, SaveTree::kNone, nullptr)};
}

inline SaveNode::Range SaveNode::children(const char* name) const {
    const std::uint32_t first = tree_ ? tree_->next_named(tree_->items_[at_].first, name) : SaveTree::kNone;
    return {Iterator(tree_, first, name), Iterator(tree_, SaveTree::kNone, name)};
}

}  // namespace fog
