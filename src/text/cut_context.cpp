#include "text/cut_context.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace text::cut_detail {

std::size_t common_prefix(std::string_view a, std::string_view b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(ia - a.begin());
}

std::size_t common_suffix(std::string_view a, std::string_view b) {
    const auto [ia, ib] = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    return static_cast<std::size_t>(ia - a.rbegin());
}

namespace {

// Whether the reversal of `a` sorts before that of `b`.
bool reversed_less(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

// The bytes every one of `keys` starts with, and those every one of `texts` ends with: a
// sort's comparisons skip them (a sweep's names share long ones).
std::size_t start_of_all(std::span<const std::string_view> keys) {
    if (keys.empty()) return 0;
    std::size_t shared = keys[0].size();
    for (std::string_view k : keys) shared = std::min(shared, common_prefix(keys[0].substr(0, shared), k));
    return shared;
}
std::size_t end_of_all(std::span<const CutText> texts) {
    if (texts.empty()) return 0;
    std::size_t shared = texts[0].size();
    for (const CutText& t : texts) {
        shared = std::min(shared, common_suffix(texts[0].text().substr(texts[0].size() - shared), t.text()));
    }
    return shared;
}

// A text to sort as bytes, beside its index: its first 8 bytes (zero past its end) as one
// number in their order, so that most comparisons of a long list settle on that number
// without reading the texts.
struct SortKey {
    std::uint64_t head = 0;
    std::string_view text;
    std::uint32_t index = 0;

    SortKey(std::string_view s, std::uint32_t i) : text(s), index(i) {
        for (std::size_t k = 0; k < 8; ++k) {
            head = (head << 8) | (k < s.size() ? static_cast<unsigned char>(s[k]) : 0u);
        }
    }
    // Byte order: the heads order texts that differ in their first 8 bytes; equal heads
    // (equal first bytes, or a zero byte beside a shorter text) leave it to the texts.
    friend bool operator<(const SortKey& a, const SortKey& b) { return a.head != b.head ? a.head < b.head : a.text < b.text; }
};

}  // namespace

std::vector<std::uint32_t> byte_order(std::span<const CutText> texts) {
    std::vector<std::string_view> keys;
    keys.reserve(texts.size());
    for (const CutText& t : texts) keys.push_back(t.text());
    return byte_order(keys);
}

std::vector<std::uint32_t> byte_order(std::span<const std::string_view> keys) {
    // Sorted less the start they all share, so that a comparison reads from where they may
    // differ.
    const std::size_t skip = start_of_all(keys);
    std::vector<SortKey> keyed;
    keyed.reserve(keys.size());
    for (std::uint32_t k = 0; k < keys.size(); ++k) keyed.emplace_back(keys[k].substr(skip), k);
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::uint32_t> order;
    order.reserve(keyed.size());
    for (const SortKey& key : keyed) order.push_back(key.index);
    return order;
}

std::vector<PartingPoints> parting_points(std::span<const CutText> texts, std::span<const std::uint32_t> by_bytes) {
    std::vector<PartingPoints> points(texts.size());
    for (std::size_t k = 1; k < by_bytes.size(); ++k) {
        const CutText& a = texts[by_bytes[k - 1]];
        const CutText& b = texts[by_bytes[k]];
        const std::size_t shared = common_prefix(a.text(), b.text());
        // Where two texts part, each is cut at the start of the cluster they part in, in
        // either of them (a mark on the last shared letter joins it to what follows).
        const std::size_t parts = std::min(a.cluster_start(shared), b.cluster_start(shared));
        for (std::uint32_t t : {by_bytes[k - 1], by_bytes[k]}) {
            points[t].from_start = std::max(points[t].from_start, texts[t].cluster_start(parts));
        }
    }
    // The reversed texts, sorted as bytes: their shared starts are the texts' shared ends. They
    // lie in one buffer, each less the end all texts share, sorted beside its text's index.
    const std::size_t skip = end_of_all(texts);
    std::size_t bytes = 0;
    for (const CutText& t : texts) bytes += t.size() - skip;
    std::string reversed_texts;
    reversed_texts.reserve(bytes);
    for (const CutText& t : texts) reversed_texts.append(t.text().rbegin() + static_cast<std::ptrdiff_t>(skip), t.text().rend());
    std::vector<SortKey> ends;
    ends.reserve(texts.size());
    std::size_t at = 0;
    for (std::uint32_t t = 0; t < texts.size(); ++t) {
        ends.emplace_back(std::string_view(reversed_texts).substr(at, texts[t].size() - skip), t);
        at += texts[t].size() - skip;
    }
    std::sort(ends.begin(), ends.end());
    // Two texts or more share at least that end with a neighbour; a lone text shares none.
    std::vector<std::size_t> longest_end(texts.size(), texts.size() >= 2 ? skip : 0);
    for (std::size_t k = 1; k < ends.size(); ++k) {
        const std::size_t shared = skip + common_prefix(ends[k - 1].text, ends[k].text);
        for (std::uint32_t t : {ends[k - 1].index, ends[k].index}) longest_end[t] = std::max(longest_end[t], shared);
    }
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::size_t size = texts[t].size();
        // The cluster holding the last byte not shared with any other text's end.
        if (longest_end[t] < size) points[t].from_end = texts[t].cluster_start(size - longest_end[t] - 1);
    }
    return points;
}

SharedEnds shared_ends(std::span<const CutText> texts, std::span<const std::uint32_t> members) {
    if (members.empty()) return {};
    // The start all share is the one the first and the last in byte order share; so for ends.
    const auto [first, last] = std::minmax_element(members.begin(), members.end(), [&](std::uint32_t a, std::uint32_t b) {
        return texts[a].text() < texts[b].text();
    });
    const auto [first_end, last_end] =
        std::minmax_element(members.begin(), members.end(), [&](std::uint32_t a, std::uint32_t b) {
            return reversed_less(texts[a].text(), texts[b].text());
        });
    std::size_t shortest = texts[members.front()].size();
    for (std::uint32_t m : members) shortest = std::min(shortest, texts[m].size());
    SharedEnds ends;
    ends.start = common_prefix(texts[*first].text(), texts[*last].text());
    ends.end = std::min(common_suffix(texts[*first_end].text(), texts[*last_end].text()), shortest - std::min(shortest, ends.start));
    return ends;
}

}  // namespace text::cut_detail
