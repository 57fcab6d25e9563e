#include "text/cut_context.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

#include "text/width.h"

namespace text::cut_detail {

namespace {

// Bytes after which a new word starts: a cut that keeps a word keeps it from its start.
bool is_word_break(char c) { return c == '/' || c == '_' || c == '-' || c == '.' || c == ':' || c == ' '; }

bool is_plain_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t common_prefix(std::string_view a, std::string_view b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(ia - a.begin());
}

// s's start, "…" and s from `tail_from` on, when the tail leaves room for one column of start.
std::optional<std::string> keep_start_and_end(std::string_view s, std::size_t tail_from, std::size_t columns) {
    if (tail_from == 0 || tail_from > s.size()) return std::nullopt;
    const std::string_view tail = s.substr(tail_from);
    const std::size_t tail_width = display_width(tail);
    if (tail_width + 2 > columns) return std::nullopt;
    const std::string_view head = prefix_by_width(s.substr(0, tail_from), columns - 1 - tail_width);
    if (head.empty()) return std::nullopt;
    return joined(head, kEllipsis, tail);
}

// "…" and s from `from` on, cut at its end, when what is kept reaches byte `reach`.
std::optional<std::string> from_the_middle(std::string_view s, std::size_t from, std::size_t reach,
                                           std::size_t columns) {
    if (from == 0 || from >= s.size() || columns < 2) return std::nullopt;
    const std::string_view rest = s.substr(from);
    if (display_width(rest) <= columns - 1) return joined(kEllipsis, rest);
    // Two columns leave room for what takes none (a zero-width space) between the two "…".
    const std::string_view kept = prefix_by_width(rest, columns - 2);
    if (kept.empty() || from + kept.size() < reach) return std::nullopt;
    return joined(kEllipsis, kept, kEllipsis);
}

// For each text, the ranges of its words that every text shares: words at the same place
// when all have as many words, else the words of their common start and of their common end.
std::vector<Ranges> shared_words(std::span<const CutText> texts, std::span<const std::uint32_t> members) {
    // Every member's words in one list: member t's are words[first[t]] to words[first[t + 1]].
    std::vector<std::string_view> words;
    std::vector<std::size_t> first;
    first.reserve(members.size() + 1);
    for (std::uint32_t m : members) {
        first.push_back(words.size());
        texts[m].append_words(words);
    }
    first.push_back(words.size());
    const auto count = [&](std::size_t t) { return first[t + 1] - first[t]; };
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    bool same_count = true;
    for (std::size_t t = 0; t < members.size(); ++t) {
        if (count(t) != count(0)) same_count = false;
        fewest = std::min(fewest, count(t));
    }
    // Whether every member's word at `k` from its start (or from its end) is the same.
    const auto all_agree = [&](std::size_t k, bool from_end) {
        const auto word = [&](std::size_t t) { return words[from_end ? first[t + 1] - 1 - k : first[t] + k]; };
        for (std::size_t t = 1; t < members.size(); ++t) {
            if (word(t) != word(0)) return false;
        }
        return true;
    };
    std::vector<bool> shared_front(fewest, false), shared_back(fewest, false);
    if (same_count) {
        for (std::size_t k = 0; k < fewest; ++k) shared_front[k] = all_agree(k, false);
    } else {
        std::size_t front = 0;
        while (front < fewest && all_agree(front, false)) shared_front[front++] = true;
        for (std::size_t back = 0; back + front < fewest; ++back) {
            if (!all_agree(back, true)) break;
            shared_back[back] = true;
        }
    }
    std::vector<Ranges> out(members.size());
    for (std::size_t t = 0; t < members.size(); ++t) {
        const std::string_view s = texts[members[t]].text();
        const std::size_t n = count(t);
        Ranges& ranges = out[t];
        for (std::size_t k = 0; k < n; ++k) {
            const bool shared = (k < fewest && shared_front[k]) || (n - 1 - k < fewest && shared_back[n - 1 - k]);
            if (!shared) continue;
            const std::string_view word = words[first[t] + k];
            const std::size_t begin = static_cast<std::size_t>(word.data() - s.data());
            const std::size_t end = begin + word.size();
            if (!ranges.empty() && ranges.back().second == begin) {
                ranges.back().second = end;
            } else {
                ranges.emplace_back(begin, end);
            }
        }
    }
    return out;
}

// The label's text with its shared ranges given up, each for one "…" (a range that gives
// more than needed keeps its start), until it fits in `columns`; nothing when giving up all
// of them is not enough. The ranges of a label's part that goes first are given up before
// those of the parts after it (a range across two parts counts as two); within a part, the
// longest first. What is not shared shows whole: all that tells the texts apart.
std::optional<std::string> without_shared(const CutText& t, const Ranges& whole_ranges, std::size_t columns) {
    const std::string_view s = t.text();
    std::size_t excess = t.width();
    if (excess <= columns) return std::string(s);
    excess -= columns;
    // Where the parts of the label after its first start, ascending (CutLabel).
    const CutLabel& label = t.label();
    std::size_t starts[2];
    std::size_t part_count = 0;
    if (label.keep_from > 0 && label.keep_from < s.size()) starts[part_count++] = label.keep_from;
    if (label.keep_last_from > label.keep_from && label.keep_last_from < s.size()) {
        starts[part_count++] = label.keep_last_from;
    }
    const std::span<const std::size_t> part_starts(starts, part_count);

    struct Shared {
        std::size_t begin, end, width, part;
        std::optional<std::string_view> kept;  // what it keeps of its start before its "…"; absent: whole
    };
    std::vector<Shared> shared;
    shared.reserve(whole_ranges.size() + part_count);
    const auto add = [&](std::size_t begin, std::size_t end) {
        const auto part = static_cast<std::size_t>(
            std::count_if(part_starts.begin(), part_starts.end(), [&](std::size_t at) { return at <= begin; }));
        shared.push_back({begin, end, display_width(s.substr(begin, end - begin)), part, std::nullopt});
    };
    for (auto [begin, end] : whole_ranges) {
        for (std::size_t at : part_starts) {
            if (begin < at && at < end) {
                add(begin, at);
                begin = at;
            }
        }
        add(begin, end);
    }
    std::vector<Shared*> order;
    order.reserve(shared.size());
    for (Shared& range : shared) order.push_back(&range);
    std::stable_sort(order.begin(), order.end(), [](const Shared* a, const Shared* b) {
        return a->part != b->part ? a->part < b->part : a->width > b->width;
    });
    for (Shared* range : order) {
        if (excess == 0) break;
        if (range->width < 2) continue;  // one column for one "…" gives nothing
        const std::size_t keep = range->width - 1 > excess ? range->width - 1 - excess : 0;
        range->kept = prefix_by_width(s.substr(range->begin, range->end - range->begin), keep);
        const std::size_t given = range->width - display_width(*range->kept) - 1;
        excess -= std::min(excess, given);
    }
    if (excess > 0) return std::nullopt;
    std::string out;
    std::size_t at = 0;
    bool just_left_out = false;  // nothing shown since the last "…": the next one joins it
    for (const Shared& range : shared) {
        if (!range.kept) continue;
        const std::string_view between = s.substr(at, range.begin - at);
        if (!just_left_out || !between.empty() || !range.kept->empty()) {
            out.append(between).append(*range.kept).append(kEllipsis);
        }
        just_left_out = true;
        at = range.end;
    }
    out.append(s.substr(at));
    return out;
}

// Where a text's clusters start and end, in order; the bytes between them are control
// characters.
Clusters clusters_of(std::string_view s) {
    Clusters clusters;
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

void push_new(std::vector<std::string>& readings, std::string reading) {
    if (std::find(readings.begin(), readings.end(), reading) == readings.end()) readings.push_back(std::move(reading));
}

}  // namespace

std::string joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

CutLabel with_parts_at_cluster_starts(CutLabel label) {
    if (is_plain_ascii(label.text)) return label;
    const Clusters clusters = clusters_of(label.text);
    for (std::size_t* at : {&label.keep_from, &label.keep_last_from}) {
        if (*at < label.text.size()) *at = unit_start(label.text, clusters, *at);
    }
    return label;
}

CutText::CutText(CutLabel label) : label_(label), width_(display_width(label.text)) {
    plain_ = is_plain_ascii(label_.text);
    if (!plain_) clusters_ = clusters_of(label_.text);
    label_ = with_parts_at_cluster_starts(label_);
}

std::size_t CutText::cluster_start(std::size_t at) const {
    if (plain_ || at >= text().size()) return at;
    return unit_start(text(), clusters_, at);
}

std::size_t CutText::cluster_end(std::size_t from) const {
    const std::string_view s = text();
    if (plain_) {
        for (std::size_t i = from; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b >= 0x20 && b != 0x7F) return i + 1;
        }
        return s.size();
    }
    const auto it = std::upper_bound(clusters_.begin(), clusters_.end(), from,
                                     [](std::size_t v, const auto& c) { return v < c.second; });
    return it == clusters_.end() ? s.size() : it->second;
}

bool CutText::breaks_word_at(std::size_t at) const {
    const std::string_view s = text();
    if (at >= s.size() || !is_word_break(s[at])) return false;
    return plain_ || (cluster_start(at) == at && cluster_start(at + 1) == at + 1);
}

std::size_t CutText::word_start(std::size_t at) const {
    for (std::size_t i = std::min(at, text().size()); i > 0; --i) {
        if (breaks_word_at(i - 1)) return i;
    }
    return 0;
}

void CutText::append_words(std::vector<std::string_view>& words) const {
    const std::string_view s = text();
    std::size_t start = 0;
    const auto add_break = [&](std::size_t at) {
        if (at > start) words.push_back(s.substr(start, at - start));
        words.push_back(s.substr(at, 1));
        start = at + 1;
    };
    if (plain_) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (is_word_break(s[i])) add_break(i);
        }
    } else {
        for (const auto& [begin, end] : clusters_) {
            if (end == begin + 1 && is_word_break(s[begin])) add_break(begin);
        }
    }
    if (start < s.size()) words.push_back(s.substr(start));
}

GroupContext group_context(std::span<const CutText> texts, std::span<const std::uint32_t> members) {
    GroupContext context;
    context.differs.assign(members.size(), 0);
    context.differs_first.assign(members.size(), std::numeric_limits<std::size_t>::max());
    // The longest start a text shares with another is the one it shares with a neighbour in
    // byte order; where two texts part, each is cut at the start of the cluster they part in.
    std::vector<std::size_t> order(members.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return texts[members[a]].text() < texts[members[b]].text(); });
    for (std::size_t k = 1; k < order.size(); ++k) {
        const CutText& a = texts[members[order[k - 1]]];
        const CutText& b = texts[members[order[k]]];
        const std::size_t shared = common_prefix(a.text(), b.text());
        const std::size_t parts = std::min(a.cluster_start(shared), b.cluster_start(shared));
        for (std::size_t member : {order[k - 1], order[k]}) {
            context.differs[member] = std::max(context.differs[member], parts);
            context.differs_first[member] = std::min(context.differs_first[member], parts);
        }
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
        context.differs_first[k] = std::min(context.differs_first[k], context.differs[k]);
    }
    context.shared = shared_words(texts, members);
    return context;
}

std::vector<std::string> readings_apart(const CutText& t, const GroupContext& context, std::size_t member,
                                        std::size_t columns, std::size_t at_most) {
    const std::string_view s = t.text();
    const std::size_t differs = context.differs[member];
    const std::size_t differs_first = context.differs_first[member];
    std::vector<std::string> readings;
    const auto full = [&] { return readings.size() >= at_most; };
    if (auto apart = without_shared(t, context.shared[member], columns)) readings.push_back(std::move(*apart));
    if (full()) return readings;
    const std::size_t reach = t.cluster_end(differs);
    // Where the words that tell it apart start: the word holding the difference, or the one
    // after it when the difference is a break (its next word is what the other lacks).
    const auto word_of = [&](std::size_t at) { return t.breaks_word_at(at) ? at + 1 : t.word_start(at); };
    if (display_width(s.substr(0, reach)) + 1 <= columns) push_new(readings, cut_end(s, columns));
    for (std::size_t from : {word_of(differs_first), differs_first, word_of(differs), differs}) {
        if (full()) return readings;
        if (auto cut = keep_start_and_end(s, from, columns)) push_new(readings, std::move(*cut));
    }
    // A text that ends where another goes on: its end shows that it ends there.
    if (!full() && differs == s.size() && columns >= 2) {
        push_new(readings, joined(kEllipsis, suffix_by_width(s, columns - 1)));
    }
    for (std::size_t from : {word_of(differs), differs}) {
        if (full()) return readings;
        if (auto cut = from_the_middle(s, from, reach, columns)) push_new(readings, std::move(*cut));
    }
    return readings;
}

std::vector<std::string> last_resort_readings(const CutText& t, std::size_t columns) {
    const std::string_view s = t.text();
    std::vector<std::string> readings;
    // Narrower widths often give the same cut (a wide cluster, marks of no width): each once.
    std::string last_end, last_start;
    const auto push = [&](std::string reading, std::string& last) {
        if (reading == last || reading == kEllipsis) return;
        last = reading;
        readings.push_back(std::move(reading));
    };
    for (std::size_t c = columns; c >= 2; --c) {
        push(joined(kEllipsis, suffix_by_width(s, c - 1)), last_end);
        push(cut_end(s, c - 1), last_start);
    }
    return readings;
}

}  // namespace text::cut_detail
