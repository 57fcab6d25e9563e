#pragma once
// The loaded experiments (AppState::experiments), in the store's order: read as a const
// std::vector<Experiment>, changed only through the operations below, each of which takes a
// new generation. What a view builds from the whole list (the tree's items) it keeps while
// the generation stays the same, instead of comparing the list again on every frame: no two
// lists alive, and no two contents of one list, share a generation (a copy takes a new one; a
// move hands it over and leaves the source a new one).
//
// The list also says which experiment has an id and which experiments an id has as children, from an index
// made by the first such question after a change: one pass per change, then constant time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model.h"

namespace quillet {

class ExperimentList {
public:
    using const_iterator = std::vector<Experiment>::const_iterator;
    using const_reverse_iterator = std::vector<Experiment>::const_reverse_iterator;

    ExperimentList() = default;
    explicit ExperimentList(std::vector<Experiment> items) : items_(std::move(items)) {}
    ExperimentList(const ExperimentList& other) : items_(other.items_) {}
    ExperimentList(ExperimentList&& other) noexcept
        : items_(std::move(other.items_)),
          generation_(std::exchange(other.generation_, next_generation())),
          index_(std::exchange(other.index_, std::nullopt)) {}
    ExperimentList& operator=(const ExperimentList& other) {
        if (this != &other) replace(other.items_);
        return *this;
    }
    ExperimentList& operator=(ExperimentList&& other) noexcept {
        if (this == &other) return *this;
        items_ = std::move(other.items_);
        generation_ = std::exchange(other.generation_, next_generation());
        index_ = std::exchange(other.index_, std::nullopt);
        other.items_.clear();
        return *this;
    }
    ExperimentList& operator=(std::vector<Experiment> items) {
        replace(std::move(items));
        return *this;
    }

    // ---- reading ----
    const std::vector<Experiment>& all() const { return items_; }
    // Read wherever a const vector of experiments is.
    operator const std::vector<Experiment>&() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const Experiment& operator[](std::size_t i) const { return items_[i]; }
    const Experiment& front() const { return items_.front(); }
    const Experiment& back() const { return items_.back(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const_reverse_iterator rbegin() const { return items_.rbegin(); }
    const_reverse_iterator rend() const { return items_.rend(); }

    // ---- changing: each takes a new generation ----
    void push_back(Experiment e) {
        items_.push_back(std::move(e));
        changed();
    }
    void pop_back() {
        items_.pop_back();
        changed();
    }
    void clear() {
        items_.clear();
        changed();
    }
    // Puts `items` in place of the list, and gives back what it held.
    std::vector<Experiment> replace(std::vector<Experiment> items) {
        std::vector<Experiment> before = std::exchange(items_, std::move(items));
        changed();
        return before;
    }

    // Moves whenever the list changes (above).
    std::uint64_t generation() const { return generation_; }
    // The first experiment whose id is `id`.
    std::optional<std::size_t> index_of(std::string_view id) const;
    // Whether some experiment's parent_id is `id`.
    bool has_children(std::string_view id) const;
    // The places of the experiments whose parent_id is `id`, in list order.
    std::span<const std::size_t> children_of(std::string_view id) const;

private:
    struct Index {
        std::unordered_map<std::string_view, std::size_t> first_with_id;
        std::unordered_map<std::string_view, std::vector<std::size_t>> children;
    };
    static std::uint64_t next_generation();
    void changed() {
        generation_ = next_generation();
        index_.reset();
    }
    const Index& index() const;

    std::vector<Experiment> items_;
    std::uint64_t generation_ = next_generation();
    // Views into items_, made again after every change (a move keeps the strings in place).
    mutable std::optional<Index> index_;
};

}  // namespace quillet
