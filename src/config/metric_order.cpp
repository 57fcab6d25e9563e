/*
 * Parses the metrics.order text into a MetricOrder and compares metric names by it. The orders are
 * byte order, reversed byte order, or listed names by position ahead of all others in byte order.
 * sort_metrics wraps the comparator in a stable sort.
 */
#include "config/metric_order.h"

#include <algorithm>

#include "text/unicode.h"

namespace quillet {

MetricOrder MetricOrder::from_text(std::string_view text) {
    std::string_view trimmed = text::trim(text);
    if (trimmed == "alpha") return alpha();
    if (trimmed == "rev_alpha") return rev_alpha();
    std::vector<std::string> names;
    std::size_t start = 0;
    // Splits on each '>' and trims every piece. Empty pieces are dropped, so " loss > acc >> lr "
    // gives loss, acc, lr.
    while (true) {
        std::size_t gt = trimmed.find('>', start);
        std::string_view piece = trimmed.substr(start, gt == std::string_view::npos ? std::string_view::npos : gt - start);
        piece = text::trim(piece);
        if (!piece.empty()) names.emplace_back(piece);
        if (gt == std::string_view::npos) break;
        start = gt + 1;
    }
    // A text such as ">>", or one of only spaces, has no name and gives Alpha.
    if (names.empty()) return alpha();
    return custom(std::move(names));
}

namespace {
std::strong_ordering bytewise(std::string_view a, std::string_view b) {
    int r = a.compare(b);  // char_traits<char>::compare orders as unsigned bytes
    return r < 0 ? std::strong_ordering::less : r > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}
}  // namespace

std::strong_ordering MetricCmp::operator()(std::string_view a, std::string_view b) const {
    switch (order_->kind) {
        case MetricOrder::Kind::Alpha:
            return bytewise(a, b);
        case MetricOrder::Kind::RevAlpha:
            return bytewise(b, a);
        case MetricOrder::Kind::Custom:
            break;
    }
    const auto& list = order_->names;
    // std::find returns the first occurrence, so a duplicated name ranks at its first position.
    auto ia = std::find(list.begin(), list.end(), a);
    auto ib = std::find(list.begin(), list.end(), b);
    bool has_a = ia != list.end();
    bool has_b = ib != list.end();
    // With the list [loss, acc]: acc comes before zeta because only acc is listed, loss before acc
    // by position 0 before 1, and two unlisted names go by bytes.
    if (has_a && has_b) return (ia - list.begin()) <=> (ib - list.begin());
    if (has_a) return std::strong_ordering::less;
    if (has_b) return std::strong_ordering::greater;
    return bytewise(a, b);
}

void sort_metrics(std::vector<std::string>& names, const MetricOrder& order) {
    MetricCmp cmp(order);
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return cmp.less(a, b); });
}

}  // namespace quillet
