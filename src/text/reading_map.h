#pragma once
// A map from texts to small values, for cut_apart (text/cut.h), which looks up every reading
// of a long list a few times: open addressing in one array, so a lookup touches one or two
// slots, and no node is allocated per entry. The texts are views: what they view must stay
// put while the map holds them.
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
    explicit ReadingMap(std::size_t expected = 0) { grow(expected); }

    // The value of `key`, or nothing.
    Value* find(std::string_view key) {
        Slot* slot = slot_of(key, std::hash<std::string_view>{}(key));
        return slot->state == kFull ? &slot->value : nullptr;
    }
    const Value* find(std::string_view key) const { return const_cast<ReadingMap*>(this)->find(key); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The value of `key`, and whether it was added now with `value`.
    std::pair<Value*, bool> try_emplace(std::string_view key, Value value) {
        const std::size_t hash = std::hash<std::string_view>{}(key);
        Slot* slot = slot_of(key, hash);
        if (slot->state == kFull) return {&slot->value, false};
        if ((used_ + 1) * 4 > slots_.size() * 3) {
            grow(count_ + 1);
            slot = slot_of(key, hash);
        }
        if (slot->state == kEmpty) ++used_;
        *slot = Slot{hash, key, std::move(value), kFull};
        ++count_;
        return {&slot->value, true};
    }
    Value& operator[](std::string_view key) { return *try_emplace(key, Value{}).first; }

    void erase(std::string_view key) {
        Slot* slot = slot_of(key, std::hash<std::string_view>{}(key));
        if (slot->state != kFull) return;
        slot->state = kErased;  // still counted as used: a later key may have probed past it
        --count_;
    }

    // Calls fn(key, value&) for every entry.
    template <class Fn>
    void for_each(Fn&& fn) {
        for (Slot& slot : slots_) {
            if (slot.state == kFull) fn(slot.key, slot.value);
        }
    }

private:
    static constexpr std::uint8_t kEmpty = 0, kFull = 1, kErased = 2;
    struct Slot {
        std::size_t hash = 0;
        std::string_view key;
        Value value{};
        std::uint8_t state = kEmpty;
    };

    // The slot holding `key`, else the first free one on its probe (an erased slot before an
    // empty one).
    Slot* slot_of(std::string_view key, std::size_t hash) {
        const std::size_t mask = slots_.size() - 1;
        Slot* free = nullptr;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.state == kEmpty) return free != nullptr ? free : &slot;
            if (slot.state == kErased) {
                if (free == nullptr) free = &slot;
            } else if (slot.hash == hash && slot.key == key) {
                return &slot;
            }
        }
    }

    // Room for `entries` at most three quarters full, the erased slots dropped.
    void grow(std::size_t entries) {
        std::size_t size = 16;
        while (size * 3 < entries * 4 + 4) size *= 2;
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
        used_ = count_ = 0;
        for (Slot& slot : old) {
            if (slot.state != kFull) continue;
            Slot* to = slot_of(slot.key, slot.hash);
            *to = std::move(slot);
            ++used_;
            ++count_;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;   // slots full or erased
    std::size_t count_ = 0;  // entries
};

}  // namespace text::cut_detail
