/*
 * Measures one label once so that cuts never split a cluster: the constructor snaps the label's
 * part starts to cluster starts, lists the clusters of non-ASCII text, records the word breaks
 * that stand alone as clusters and, for text not in NFC, builds its normal form unit by unit with
 * a table linking unit starts in both. Queries then binary-search these sorted tables, while plain
 * ASCII keeps none, each byte being its own unit.
 */
#include "text/cut_text.h"

#include <algorithm>
#include <iterator>

#include "text/normal_form.h"
#include "text/width.h"

namespace text::cut_detail {

namespace {

// Bytes after which a new word starts: a cut that keeps a word keeps it from its start.
bool is_word_break(char c) { return c == '/' || c == '_' || c == '-' || c == '.' || c == ':' || c == ' '; }

bool is_plain_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Where a text's clusters start and end, in order; the bytes between them are control
// characters.
Clusters clusters_of(std::string_view s) {
    Clusters clusters;
    // The vector reaches the callback through the void pointer, and each cluster is appended as it
    // comes.
    detail::walk_clusters(
        s,
        [](void* p, std::size_t begin, std::size_t end, int) {
            static_cast<Clusters*>(p)->emplace_back(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end));
            return true;
        },
        &clusters);
    return clusters;
}

// The start of what holds byte `at` of `s`: a cluster, else a control character (C1 controls
// take two bytes); `at` itself where one starts.
std::size_t unit_start(std::string_view s, const Clusters& clusters, std::size_t at) {
    // The last cluster starting at or before `at`.
    auto it = std::upper_bound(clusters.begin(), clusters.end(), at,
                               [](std::size_t v, const auto& c) { return v < c.first; });
    // Bytes before the first cluster, or after a cluster ending before `at`, are control
    // characters, walked from `from` one decode_utf8 step at a time until a step passes `at`. With
    // clusters (0,1) and (3,4) and a two-byte control at byte 1, at = 2 starts the walk at 1, the
    // step ends at 3 > 2, and 1 is returned.
    std::size_t from = 0;
    if (it != clusters.begin()) {
        --it;
        if (at < it->second) return it->first;
        from = it->second;
    }
    for (std::size_t next = from;; from = next) {
        decode_utf8(s, next);
        if (next > at) return from;
    }
}

}  // namespace

std::string joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

CutLabel with_parts_at_cluster_starts(CutLabel label) {
    // In plain ASCII every byte is its own unit, so any part start already is one.
    if (is_plain_ascii(label.text)) return label;
    const Clusters clusters = clusters_of(label.text);
    for (std::size_t* at : {&label.keep_from, &label.keep_last_from}) {
        if (*at < label.text.size()) *at = unit_start(label.text, clusters, *at);
    }
    return label;
}

CutText::CutText(CutLabel label) : label_(label), width_(display_width(label.text)) {
    plain_ = is_plain_ascii(label_.text);
    // char is compared as it stands, so bytes of 0x80 and above fail the first test where char is
    // signed and the second where it is unsigned; either way only 0x20 to 0x7E pass.
    printable_ = std::all_of(label_.text.begin(), label_.text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!plain_) clusters_ = clusters_of(label_.text);
    label_ = with_parts_at_cluster_starts(label_);
    const std::string_view s = text();
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A break with a mark on it is part of a word.
        if (is_word_break(s[i]) && (plain_ || (cluster_start(i) == i && cluster_start(i + 1) == i + 1))) {
            // Breaks are pushed in rising order, which the binary searches of breaks_word_at,
            // word_start and word_end need; a break as the last byte counts, since cluster_start
            // clamps i + 1 to the size.
            breaks_.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Plain ASCII or text already in NFC keeps same_normal_ true and builds no tables, its normal
    // form being the text itself.
    if (plain_ || is_nfc(s)) return;
    // Unit by unit: a cluster never composes with the one before it.
    same_normal_ = false;
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t end = unit_end(at);
        // Each entry pairs the unit's start in the text with where its normal form starts in
        // normal_; both columns rise, so either can be searched. Units at bytes 0 and 3, the first
        // normalizing to 2 bytes, give (0,0) and (3,2).
        normal_units_.emplace_back(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(normal_.size()));
        normal_ += to_nfc(s.substr(at, end - at));
        at = end;
    }
}

std::size_t CutText::unit_end(std::size_t at) const {
    if (at >= size()) return size();
    if (plain_) return at + 1;
    const std::size_t start = cluster_start(at);
    const auto it = std::lower_bound(clusters_.begin(), clusters_.end(), start,
                                     [](const auto& c, std::size_t v) { return c.first < v; });
    // No cluster starts at `start`, so it is a control character, which ends one decode_utf8 step
    // on.
    if (it != clusters_.end() && it->first == start) return it->second;
    std::size_t next = start;
    decode_utf8(text(), next);
    return next;
}

std::size_t CutText::normal_at(std::size_t at) const {
    if (same_normal_) return std::min(at, size());
    if (at >= size()) return normal_.size();
    const auto it = std::lower_bound(normal_units_.begin(), normal_units_.end(), at,
                                     [](const auto& u, std::size_t v) { return u.first < v; });
    // The first unit starting at or after `at`: for a unit boundary that is the unit itself; past
    // the last unit, the end of normal_.
    return it == normal_units_.end() ? normal_.size() : it->second;
}

std::size_t CutText::unit_start_at_normal(std::size_t k) const {
    if (same_normal_) return cluster_start(k);
    if (k >= normal_.size()) return size();
    // The last unit starting at or before byte k of the normal form.
    const auto it = std::upper_bound(normal_units_.begin(), normal_units_.end(), k,
                                     [](std::size_t v, const auto& u) { return v < u.second; });
    // The first unit has normal start 0 and k is below normal_.size(), so upper_bound never
    // returns the first entry. With (0,0),(3,2) and k = 1, it finds (3,2) and the unit at 0 is
    // returned.
    return std::prev(it)->first;
}

std::size_t CutText::unit_end_at_normal(std::size_t k) const {
    if (same_normal_) return unit_end(k);
    if (k >= normal_.size()) return size();
    return unit_end(unit_start_at_normal(k));
}

std::size_t CutText::width_of(std::size_t begin, std::size_t end) const {
    if (begin >= end) return 0;
    return printable_ ? end - begin : display_width(text().substr(begin, end - begin));
}

std::size_t CutText::end_within(std::size_t from, std::size_t columns) const {
    if (from >= size()) return size();
    // For 10 printable bytes from 2 in 5 columns: 2 + min(8, 5) = 7.
    if (printable_) return from + std::min(size() - from, columns);
    return from + prefix_by_width(text().substr(from), columns).size();
}

std::size_t CutText::start_of_end_within(std::size_t columns) const {
    if (printable_) return size() - std::min(size(), columns);
    return size() - suffix_by_width(text(), columns).size();
}

std::size_t CutText::cluster_start(std::size_t at) const {
    if (plain_ || at >= size()) return std::min(at, size());
    return unit_start(text(), clusters_, at);
}

std::size_t CutText::cluster_end(std::size_t from) const {
    const std::string_view s = text();
    if (plain_) {
        for (std::size_t i = from; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            // Control bytes from `from` on are passed over, so the end is one past the first
            // printable byte, or the text's end when none follows.
            if (b >= 0x20 && b != 0x7F) return i + 1;
        }
        return s.size();
    }
    const auto it = std::upper_bound(clusters_.begin(), clusters_.end(), from,
                                     [](std::size_t v, const auto& c) { return v < c.second; });
    return it == clusters_.end() ? s.size() : it->second;
}

bool CutText::breaks_word_at(std::size_t at) const { return std::binary_search(breaks_.begin(), breaks_.end(), at); }

std::size_t CutText::word_start(std::size_t at) const {
    // The last break before `at`.
    const auto it = std::lower_bound(breaks_.begin(), breaks_.end(), std::min(at, size()));
    // The first break at or after `at`, stepped back once, is the last break before it. With
    // breaks at 3 and 7, at = 5 gives 4; at = 3 finds no earlier break and gives 0, so a break
    // belongs to the word before it.
    return it == breaks_.begin() ? 0 : *std::prev(it) + 1;
}

std::size_t CutText::word_end(std::size_t at) const {
    const auto it = std::lower_bound(breaks_.begin(), breaks_.end(), at);
    if (it == breaks_.end()) return size();
    // With breaks at 3 and 7: at = 5 gives 7, at = 3 gives 4, at = 8 gives the size.
    return *it == at ? at + 1 : *it;
}

}  // namespace text::cut_detail
