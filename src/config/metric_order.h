#pragma once
// The order in which metric names are listed side by side: ascending, descending, or a
// list of names first (in list order) with every other name after them, ascending.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct MetricOrder {
    enum class Kind : std::uint8_t { Alpha, RevAlpha, Custom };

    Kind kind = Kind::Alpha;
    // Only for Custom: the names in the order written; duplicates are kept, the first
    // occurrence is the one that counts.
    std::vector<std::string> names;

    static MetricOrder alpha() { return {}; }
    static MetricOrder rev_alpha() { return {Kind::RevAlpha, {}}; }
    static MetricOrder custom(std::vector<std::string> names) { return {Kind::Custom, std::move(names)}; }

    // Reads the text form of `metrics.order`: "alpha", "rev_alpha" (both after trimming
    // white space, case-sensitive), otherwise names separated by '>'. Never fails: a
    // text without any name gives Alpha.
    static MetricOrder from_text(std::string_view text);

    friend bool operator==(const MetricOrder&, const MetricOrder&) = default;
};

// Three-way comparator of metric names bound to an order (which must outlive it).
class MetricCmp {
public:
    explicit MetricCmp(const MetricOrder& order) : order_(&order) {}
    std::strong_ordering operator()(std::string_view a, std::string_view b) const;
    // Strict weak "less" for the standard sorting algorithms.
    bool less(std::string_view a, std::string_view b) const { return (*this)(a, b) < 0; }

private:
    const MetricOrder* order_;
};

inline MetricCmp metric_cmp(const MetricOrder& order) { return MetricCmp(order); }

// Stable in-place sort of metric names by `order`.
void sort_metrics(std::vector<std::string>& names, const MetricOrder& order);

}  // namespace quillet
