#pragma once
// A map from texts to small values, for cut_apart (text/cut.h), which looks up every reading
// of a long list a few times. The entries lie in one array in the order they were added, and
// an open-addressed index of 8 bytes a slot (a part of the key's hash beside its entry's
// place) finds them: a lookup reads one or two slots and, where their hash matches, one entry.
// So a long list's lookups stay in a small index instead of wandering over its entries, and no
// node is allocated per entry. The texts are views: what they view must stay put while the
// map holds them. Nothing is ever removed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace text::cut_detail {

template <class Value>
class ReadingMap {
public:
    explicit ReadingMap(std::size_t expected = 0) {
        entries_.reserve(expected);
        index_.assign(slots_for(expected), kEmpty);
    }

    // The value of `key`, or nothing. The pointer holds until the next entry is added.
    Value* find(std::string_view key) {
        const std::uint64_t hash = std::hash<std::string_view>{}(key);
        const std::uint64_t slot = index_[place_of(key, hash)];
        return slot == kEmpty ? nullptr : &entries_[entry_of(slot)].value;
    }
    const Value* find(std::string_view key) const { return const_cast<ReadingMap*>(this)->find(key); }

    // The value of `key`, and whether it was added now with `value`. The pointer holds until
    // the next entry is added.
    std::pair<Value*, bool> try_emplace(std::string_view key, Value value) {
        const std::uint64_t hash = std::hash<std::string_view>{}(key);
        std::size_t place = place_of(key, hash);
        if (index_[place] != kEmpty) return {&entries_[entry_of(index_[place])].value, false};
        if ((entries_.size() + 1) * 4 > index_.size() * 3) {
            grow();
            place = place_of(key, hash);
        }
        index_[place] = (hash & kTagMask) | (entries_.size() + 1);
        entries_.push_back(Entry{key, std::move(value)});
        return {&entries_.back().value, true};
    }
    Value& operator[](std::string_view key) { return *try_emplace(key, Value{}).first; }

private:
    struct Entry {
        std::string_view key;
        Value value;
    };
    // A slot: the hash's upper 32 bits, and below them the entry's place plus one (0: empty).
    static constexpr std::uint64_t kEmpty = 0;
    static constexpr std::uint64_t kTagMask = ~std::uint64_t{0xffffffff};

    static std::size_t entry_of(std::uint64_t slot) { return static_cast<std::size_t>((slot & ~kTagMask) - 1); }

    // Slots for `entries` at most three quarters full: a power of two, at least 16.
    static std::size_t slots_for(std::size_t entries) {
        std::size_t size = 16;
        while (size * 3 < entries * 4 + 4) size *= 2;
        return size;
    }

    // The slot holding `key`, else the empty one where it goes.
    std::size_t place_of(std::string_view key, std::uint64_t hash) const {
        const std::size_t mask = index_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = index_[i];
            if (slot == kEmpty) return i;
            if ((slot & kTagMask) == (hash & kTagMask) && entries_[entry_of(slot)].key == key) return i;
        }
    }

    // Twice the slots, the entries placed again by their hashes.
    void grow() {
        index_.assign(index_.size() * 2, kEmpty);
        const std::size_t mask = index_.size() - 1;
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            const std::uint64_t hash = std::hash<std::string_view>{}(entries_[e].key);
            std::size_t i = static_cast<std::size_t>(hash) & mask;
            while (index_[i] != kEmpty) i = (i + 1) & mask;
            index_[i] = (hash & kTagMask) | (e + 1);
        }
    }

    std::vector<std::uint64_t> index_;
    std::vector<Entry> entries_;
};

}  // namespace text::cut_detail
