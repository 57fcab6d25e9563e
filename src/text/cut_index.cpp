#include "text/cut_index.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

#include "text/cut.h"
#include "text/cut_context.h"
#include "text/normal_form.h"

namespace text::cut_detail {

namespace {

// The suffix array of `s` (values in [0, upper]) by induced sorting (SA-IS): the starts of its
// suffixes in their order, in time linear in its size.
std::vector<int> suffix_array(const std::vector<int>& s, int upper) {
    const int n = static_cast<int>(s.size());
    if (n < 8) {
        std::vector<int> sa(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) sa[static_cast<std::size_t>(i)] = i;
        std::sort(sa.begin(), sa.end(), [&](int a, int b) {
            return std::lexicographical_compare(s.begin() + a, s.end(), s.begin() + b, s.end());
        });
        return sa;
    }
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    std::vector<int> sa(at(n));
    // ls[i]: suffix i is smaller than suffix i + 1 (an S-type suffix).
    std::vector<bool> ls(at(n), false);
    for (int i = n - 2; i >= 0; --i) ls[at(i)] = s[at(i)] == s[at(i + 1)] ? ls[at(i + 1)] : s[at(i)] < s[at(i + 1)];
    // Where each value's L-type and S-type suffixes start in the array.
    std::vector<int> sum_l(at(upper + 1), 0), sum_s(at(upper + 1), 0);
    for (int i = 0; i < n; ++i) {
        if (!ls[at(i)]) {
            ++sum_s[at(s[at(i)])];
        } else {
            ++sum_l[at(s[at(i)] + 1)];
        }
    }
    for (int i = 0; i <= upper; ++i) {
        sum_s[at(i)] += sum_l[at(i)];
        if (i < upper) sum_l[at(i + 1)] += sum_s[at(i)];
    }
    const auto induce = [&](const std::vector<int>& lms) {
        std::fill(sa.begin(), sa.end(), -1);
        std::vector<int> buf(sum_s);
        for (int d : lms) {
            if (d != n) sa[at(buf[at(s[at(d)])]++)] = d;
        }
        buf = sum_l;
        sa[at(buf[at(s[at(n - 1)])]++)] = n - 1;
        for (int i = 0; i < n; ++i) {
            const int v = sa[at(i)];
            if (v >= 1 && !ls[at(v - 1)]) sa[at(buf[at(s[at(v - 1)])]++)] = v - 1;
        }
        buf = sum_l;
        for (int i = n - 1; i >= 0; --i) {
            const int v = sa[at(i)];
            if (v >= 1 && ls[at(v - 1)]) sa[at(--buf[at(s[at(v - 1)] + 1)])] = v - 1;
        }
    };
    // The leftmost S-type suffixes, sorted by their substrings, then by a suffix array of their
    // names when two substrings are alike.
    std::vector<int> lms_map(at(n + 1), -1);
    std::vector<int> lms;
    for (int i = 1; i < n; ++i) {
        if (!ls[at(i - 1)] && ls[at(i)]) {
            lms_map[at(i)] = static_cast<int>(lms.size());
            lms.push_back(i);
        }
    }
    induce(lms);
    const int m = static_cast<int>(lms.size());
    if (m > 0) {
        std::vector<int> sorted_lms;
        sorted_lms.reserve(at(m));
        for (int v : sa) {
            if (lms_map[at(v)] != -1) sorted_lms.push_back(v);
        }
        std::vector<int> names(at(m));
        int name = 0;
        names[at(lms_map[at(sorted_lms[0])])] = 0;
        for (int i = 1; i < m; ++i) {
            int l = sorted_lms[at(i - 1)], r = sorted_lms[at(i)];
            const int end_l = lms_map[at(l)] + 1 < m ? lms[at(lms_map[at(l)] + 1)] : n;
            const int end_r = lms_map[at(r)] + 1 < m ? lms[at(lms_map[at(r)] + 1)] : n;
            bool same = true;
            if (end_l - l != end_r - r) {
                same = false;
            } else {
                while (l < end_l && s[at(l)] == s[at(r)]) {
                    ++l;
                    ++r;
                }
                if (l == n || s[at(l)] != s[at(r)]) same = false;
            }
            if (!same) ++name;
            names[at(lms_map[at(sorted_lms[at(i)])])] = name;
        }
        const std::vector<int> named = suffix_array(names, name);
        for (int i = 0; i < m; ++i) sorted_lms[at(i)] = lms[at(named[at(i)])];
        induce(sorted_lms);
    }
    return sa;
}

}  // namespace

CutIndex::RangeMin::RangeMin(std::vector<std::uint32_t> values) {
    levels_.push_back(std::move(values));
    for (std::size_t span = 1; 2 * span <= levels_[0].size(); span *= 2) {
        const std::vector<std::uint32_t>& below = levels_.back();
        std::vector<std::uint32_t> level(below.size() - span);
        for (std::size_t i = 0; i < level.size(); ++i) level[i] = std::min(below[i], below[i + span]);
        levels_.push_back(std::move(level));
    }
}

std::uint32_t CutIndex::RangeMin::min(std::size_t from, std::size_t to) const {
    const std::size_t k = static_cast<std::size_t>(std::bit_width(to - from + 1)) - 1;
    return std::min(levels_[k][from], levels_[k][to + 1 - (std::size_t{1} << k)]);
}

std::uint32_t CutIndex::Order::most_shared(std::uint32_t t) const {
    const std::size_t r = rank[t];
    std::uint32_t most = r > 0 ? shared[r] : 0;
    if (r + 1 < at.size()) most = std::max(most, shared[r + 1]);
    return most;
}

std::pair<std::size_t, std::size_t> CutIndex::Order::sharing(std::uint32_t t, std::size_t bytes) const {
    std::size_t first = rank[t], last = rank[t];
    for (std::size_t step = std::bit_floor(at.size()); step > 0; step /= 2) {
        if (first >= step && shared_min.min(first - step + 1, first) >= bytes) first -= step;
        if (last + step < at.size() && shared_min.min(last + 1, last + step) >= bytes) last += step;
    }
    return {first, last};
}

std::uint32_t CutIndex::Order::shared_by(std::size_t a, std::size_t b) const {
    if (a > b) std::swap(a, b);
    return shared_min.min(a + 1, b);
}

CutIndex::Order CutIndex::sorted(std::vector<std::string_view> keys) {
    Order order;
    order.at = byte_order(keys);
    order.rank.resize(keys.size());
    order.shared.assign(keys.size(), 0);
    for (std::size_t r = 0; r < order.at.size(); ++r) {
        order.rank[order.at[r]] = static_cast<std::uint32_t>(r);
        if (r > 0) {
            order.shared[r] = static_cast<std::uint32_t>(common_prefix(keys[order.at[r - 1]], keys[order.at[r]]));
        }
    }
    order.shared_min = RangeMin(order.shared);
    return order;
}

CutIndex::CutIndex(std::span<const CutText> texts, std::size_t columns) : texts_(texts), columns_(columns) {
    normal_.reserve(texts.size());
    std::size_t bytes = 0, shortest = std::numeric_limits<std::size_t>::max();
    for (const CutText& t : texts) {
        normal_.push_back(t.normal());
        bytes += t.normal().size();
        shortest = std::min(shortest, t.normal().size());
    }
    bytes_ = bytes;
    starts_ = sorted(normal_);
    reversed_.reserve(bytes);
    for (std::string_view n : normal_) reversed_.append(n.rbegin(), n.rend());
    std::vector<std::string_view> backwards;
    backwards.reserve(texts.size());
    std::size_t at = 0;
    for (std::string_view n : normal_) {
        backwards.push_back(std::string_view(reversed_).substr(at, n.size()));
        at += n.size();
    }
    backwards_ = backwards;
    ends_ = sorted(std::move(backwards));
    if (texts.size() < 2) return;
    // What they all share is what the first and the last in each order share.
    shared_start_ = starts_.shared_min.min(1, texts.size() - 1);
    shared_end_ = std::min<std::size_t>(ends_.shared_min.min(1, texts.size() - 1), shortest - shared_start_);
    middles_alike_ = std::all_of(normal_.begin(), normal_.end(), [&](std::string_view n) { return n.size() == shortest; }) &&
                     shortest > shared_start_ + shared_end_;
    if (shared_start_ == 0 || shared_end_ == 0) return;
    const char before = normal_[0][shared_start_ - 1], after = normal_[0][normal_[0].size() - shared_end_];
    delimited_ = std::none_of(normal_.begin(), normal_.end(), [&](std::string_view n) {
        const std::string_view own = n.substr(shared_start_, n.size() - shared_start_ - shared_end_);
        return own.find(before) != std::string_view::npos || own.find(after) != std::string_view::npos;
    });
}

bool CutIndex::has_twin(std::uint32_t t) const {
    const std::size_t r = starts_.rank[t];
    const std::size_t size = normal_[t].size();
    const auto twin = [&](std::size_t other) {
        return normal_[starts_.at[other]].size() == size && starts_.shared_by(r, other) == size;
    };
    return (r > 0 && twin(r - 1)) || (r + 1 < starts_.at.size() && twin(r + 1));
}

// With every text the shared start P, its own part X and the shared end Q, where the last byte
// c of P and the first byte d of Q stand in no text's own part: a text's c X d stands in
// another text P Y Q only inside P or Q, for its c must be P's last (a c further in P would
// stand inside c X d), and then Y starts with X and d follows, so Y is X.
std::pair<std::size_t, std::size_t> CutIndex::delimited_part(std::uint32_t t) {
    if (!delimited_) return {0, 0};
    if (delimited_parts_.empty()) delimited_parts_.assign(texts_.size(), {kNone, kNone});
    std::pair<std::uint32_t, std::uint32_t>& part = delimited_parts_[t];
    if (part.first == kNone) {
        part = {0, 0};
        const std::string_view normal = normal_[t];
        const std::size_t begin = shared_start_ - 1, end = normal.size() - shared_end_ + 1;
        const std::string_view own = normal.substr(begin, end - begin);
        if (!has_twin(t) && normal.substr(0, shared_start_).find(own) == std::string_view::npos &&
            normal.substr(normal.size() - shared_end_).find(own) == std::string_view::npos) {
            part = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
        }
    }
    return part;
}

bool CutIndex::other_starts_with(std::uint32_t t, std::string_view key, bool backwards) const {
    const Order& order = backwards ? ends_ : starts_;
    const std::vector<std::string_view>& keys = backwards ? backwards_ : normal_;
    const auto first = std::lower_bound(order.at.begin(), order.at.end(), key,
                                        [&](std::uint32_t text, std::string_view k) { return keys[text] < k; });
    for (auto it = first; it != order.at.end() && keys[*it].starts_with(key); ++it) {
        if (*it != t) return true;
    }
    return false;
}

// With every text the shared start P, its own part X and the shared end Q, and every X as long:
// another text P Y Q holds a text's X only inside P or Q, or where X starts with an end of P
// and Y goes on with the rest of X, or where X ends with a start of Q and Y ends with the rest
// of X before it (Y as long as X: the same text, else).
std::pair<std::size_t, std::size_t> CutIndex::own_middle(std::uint32_t t) {
    if (!middles_alike_) return {0, 0};
    if (own_middles_.empty()) own_middles_.assign(texts_.size(), {kNone, kNone});
    std::pair<std::uint32_t, std::uint32_t>& part = own_middles_[t];
    if (part.first != kNone) return part;
    part = {0, 0};
    const std::string_view normal = normal_[t];
    const std::size_t begin = shared_start_, end = normal.size() - shared_end_;
    const std::string_view own = normal.substr(begin, end - begin);
    const std::string_view start = normal.substr(0, begin), tail = normal.substr(end);
    if (has_twin(t) || start.find(own) != std::string_view::npos || tail.find(own) != std::string_view::npos) return part;
    std::string key;
    for (std::size_t k = 1; k < own.size(); ++k) {
        if (start.ends_with(own.substr(0, k))) {
            key.assign(start).append(own.substr(k));
            if (other_starts_with(t, key, false)) return part;
        }
        if (tail.starts_with(own.substr(own.size() - k))) {
            key.assign(tail.rbegin(), tail.rend());
            key.append(own.substr(0, own.size() - k).rbegin(), own.substr(0, own.size() - k).rend());
            if (other_starts_with(t, key, true)) return part;
        }
    }
    part = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
    return part;
}

std::pair<std::uint32_t, std::uint32_t> CutIndex::nearest_reverse_ranks(std::size_t first, std::size_t last,
                                                                        std::uint32_t rank) {
    if (blocks_.empty()) {
        // Level 0: the reverse ranks in forward order; each level above merges pairs of blocks.
        std::vector<std::uint32_t> level(starts_.at.size());
        for (std::size_t r = 0; r < level.size(); ++r) level[r] = ends_.rank[starts_.at[r]];
        blocks_.push_back(std::move(level));
        for (std::size_t span = 1; span < starts_.at.size(); span *= 2) {
            const std::vector<std::uint32_t>& below = blocks_.back();
            std::vector<std::uint32_t> merged(below.size());
            for (std::size_t from = 0; from < below.size(); from += 2 * span) {
                const auto mid = below.begin() + static_cast<std::ptrdiff_t>(std::min(below.size(), from + span));
                const auto end = below.begin() + static_cast<std::ptrdiff_t>(std::min(below.size(), from + 2 * span));
                std::merge(below.begin() + static_cast<std::ptrdiff_t>(from), mid, mid, end,
                           merged.begin() + static_cast<std::ptrdiff_t>(from));
            }
            blocks_.push_back(std::move(merged));
        }
    }
    std::uint32_t below = kNone, above = kNone;
    const auto look_in = [&](std::size_t level, std::size_t block) {
        const std::vector<std::uint32_t>& values = blocks_[level];
        const auto begin = values.begin() + static_cast<std::ptrdiff_t>(block << level);
        const auto end = values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), (block + 1) << level));
        const auto it = std::lower_bound(begin, end, rank);
        if (it != begin && (below == kNone || *std::prev(it) > below)) below = *std::prev(it);
        const auto up = it != end && *it == rank ? std::next(it) : it;
        if (up != end && (above == kNone || *up < above)) above = *up;
    };
    // The blocks that cover [first, last + 1), as a segment tree over the ranks walks them.
    std::size_t l = first, r = last + 1;
    for (std::size_t level = 0; l < r; ++level, l /= 2, r /= 2) {
        if (l % 2 == 1) look_in(level, l++);
        if (r % 2 == 1) look_in(level, --r);
    }
    return {below, above};
}

std::size_t CutIndex::end_needed(std::uint32_t t, std::size_t start_bytes) {
    const auto [first, last] = starts_.sharing(t, start_bytes);
    if (first == last) return 0;
    const std::uint32_t rank = ends_.rank[t];
    const auto [below, above] = nearest_reverse_ranks(first, last, rank);
    std::size_t most = 0;
    if (below != kNone) most = std::max<std::size_t>(most, ends_.shared_by(below, rank));
    if (above != kNone) most = std::max<std::size_t>(most, ends_.shared_by(rank, above));
    return most + 1;
}

void CutIndex::build_suffixes() {
    suffixes_built_ = true;
    // The widest piece the room holds between two "…", in bytes: pieces no longer than that need
    // only what the texts share of their start and end up to one byte less than it beside their
    // own parts, and one whole copy of each (a piece inside those is every text's).
    for (const CutText& text : texts_) {
        std::size_t width = 0;
        for (std::size_t begin = 0, end = 0; end < text.size();) {
            const std::size_t next = text.unit_end(end);
            width += text.width_of(end, next);
            end = next;
            while (width + 2 > columns_ && begin < end) {
                const std::size_t after = text.unit_end(begin);
                width -= text.width_of(begin, after);
                begin = after;
            }
            widest_piece_ = std::max(widest_piece_, text.normal_at(end) - text.normal_at(begin));
        }
    }
    const std::size_t kept = widest_piece_ > 0 ? widest_piece_ - 1 : 0;
    const std::size_t dropped_start = shared_start_ - std::min(shared_start_, kept);
    const std::size_t dropped_end = shared_end_ - std::min(shared_end_, kept);
    // Each text's bytes held, then the shared start and end whole, owned by no one text; each
    // byte as its value plus one, and each run of them ended by a 0.
    const std::size_t owners = texts_.size() + 2;
    std::vector<std::string_view> runs(owners);
    held_from_.resize(texts_.size());
    held_to_.resize(texts_.size());
    for (std::uint32_t t = 0; t < texts_.size(); ++t) {
        held_from_[t] = static_cast<std::uint32_t>(dropped_start);
        held_to_[t] = static_cast<std::uint32_t>(normal_[t].size() - dropped_end);
        runs[t] = normal_[t].substr(held_from_[t], held_to_[t] - held_from_[t]);
    }
    if (dropped_start > 0) runs[texts_.size()] = normal_[0].substr(0, shared_start_);
    if (dropped_end > 0) runs[texts_.size() + 1] = normal_[0].substr(normal_[0].size() - shared_end_);
    std::size_t n = 0;
    for (std::string_view run : runs) n += run.size() + 1;
    std::vector<int> all;
    all.reserve(n);
    base_.resize(owners + 1);
    for (std::uint32_t o = 0; o < owners; ++o) {
        base_[o] = static_cast<std::uint32_t>(all.size());
        for (char c : runs[o]) all.push_back(static_cast<unsigned char>(c) + 1);
        all.push_back(0);
    }
    base_[owners] = static_cast<std::uint32_t>(n);
    const std::vector<int> sa = suffix_array(all, 256);
    // shared[i]: the values suffixes sa[i - 1] and sa[i] start alike with (Kasai's walk). The
    // arrays are few and reused, as the list's bytes may be many.
    std::vector<std::uint32_t> shared(n, 0);
    std::vector<std::uint32_t> most(n);  // first each suffix's rank, then (below) what it shares
    for (std::size_t i = 0; i < n; ++i) most[static_cast<std::size_t>(sa[i])] = static_cast<std::uint32_t>(i);
    for (std::size_t i = 0, h = 0; i < n; ++i) {
        const std::uint32_t rank = most[i];
        if (rank == 0) {
            h = 0;
            continue;
        }
        const std::size_t j = static_cast<std::size_t>(sa[rank - 1]);
        while (i + h < n && j + h < n && all[i + h] == all[j + h]) ++h;
        shared[rank] = static_cast<std::uint32_t>(h);
        if (h > 0) --h;
    }
    // Per rank, over the input's place: whose run the suffix starts in (kNone for a 0), and what
    // it keeps of it up to the 0 that ends it.
    std::vector<int>& owner = all;
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<std::uint32_t>(sa[i]);
        const auto o = static_cast<std::uint32_t>(std::upper_bound(base_.begin(), base_.end(), x) - base_.begin() - 1);
        owner[i] = x == base_[o + 1] - 1 ? -1 : static_cast<int>(o);
    }
    const auto left = [&](std::size_t i) -> std::uint32_t {
        return owner[i] < 0 ? 0 : base_[static_cast<std::size_t>(owner[i]) + 1] - 1 - static_cast<std::uint32_t>(sa[i]);
    };
    // The most a suffix shares with one of another run: with the nearest such suffix in the
    // order, above or below it (one whose run ends first ends what they share with the 0s).
    std::fill(most.begin(), most.end(), 0);
    for (int pass = 0; pass < 2; ++pass) {
        std::uint32_t with = 0, other_left = 0;
        bool seen = false;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = pass == 0 ? k : n - 1 - k;
            if (k > 0) {
                const std::size_t prev = pass == 0 ? i - 1 : i + 1;
                const std::uint32_t between = shared[std::max(i, prev)];
                if (owner[prev] != owner[i]) {
                    with = between;
                    other_left = left(prev);
                    seen = true;
                } else {
                    with = std::min(with, between);
                }
            }
            if (seen && owner[i] >= 0) most[i] = std::max(most[i], std::min({with, left(i), other_left}));
        }
    }
    // Per byte held, the length of the shortest piece from it no other text holds, or 0.
    own_end_ = std::move(shared);
    std::fill(own_end_.begin(), own_end_.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (owner[i] >= 0 && static_cast<std::size_t>(owner[i]) < texts_.size() && most[i] + 1 <= left(i) &&
            most[i] + 1 <= widest_piece_) {
            own_end_[static_cast<std::size_t>(sa[i])] = most[i] + 1;
        }
    }
}

std::uint32_t CutIndex::own_part_end(std::uint32_t t, std::size_t from) {
    if (columns_ < 3) return kNone;
    if (!suffixes_built_) build_suffixes();
    if (from < held_from_[t] || from >= held_to_[t]) return kNone;
    const std::uint32_t length = own_end_[base_[t] + from - held_from_[t]];
    return length == 0 ? kNone : static_cast<std::uint32_t>(from + length);
}

bool CutIndex::identifies(std::uint32_t t, std::string_view reading, bool suffixes) {
    if (texts_.size() == 1) return true;
    const std::string_view normal = normal_[t];
    const bool same = texts_[t].normal().data() == texts_[t].text().data();
    const auto as_read = [&](std::string_view piece) -> std::string_view {
        if (same) return piece;
        scratch_ = to_nfc(piece);
        return scratch_;
    };
    const std::size_t first_mark = reading.find(kEllipsis);
    if (first_mark == std::string_view::npos) return !has_twin(t);
    const std::size_t last_mark = reading.rfind(kEllipsis);
    const std::size_t start = as_read(reading.substr(0, first_mark)).size();
    const std::size_t end = as_read(reading.substr(last_mark + kEllipsis.size())).size();
    if (start > 0 && start > starts_.most_shared(t)) return true;
    if (end > 0 && end > ends_.most_shared(t)) return true;
    if (start > 0 && end > 0 && end_needed(t, start) <= end) return true;
    const auto [own_begin, own_end] = delimited_part(t);
    const auto [middle_begin, middle_end] = own_middle(t);
    std::size_t at = start;
    for (std::size_t from = first_mark + kEllipsis.size(); from < last_mark;) {
        const std::size_t mark = reading.find(kEllipsis, from);
        const std::string_view piece = as_read(reading.substr(from, mark - from));
        from = mark + kEllipsis.size();
        if (piece.empty()) continue;
        const std::size_t found = normal.find(piece, at);
        if (found == std::string_view::npos) return false;
        if (own_end > own_begin && found <= own_begin && own_end <= found + piece.size()) return true;
        if (middle_end > middle_begin && found <= middle_begin && middle_end <= found + piece.size()) return true;
        // The shortest own pieces start no sooner from a later byte: the first byte tells.
        if (suffixes) {
            const std::uint32_t own = own_part_end(t, found);
            if (own != kNone && own <= found + piece.size()) return true;
        }
        at = found + piece.size();
    }
    return false;
}

std::vector<CutIndex::Core> CutIndex::cores(std::uint32_t t, bool suffixes) {
    const std::size_t columns = columns_;
    const CutText& text = texts_[t];
    const std::size_t size = text.size();
    const std::size_t normal_size = normal_[t].size();
    std::vector<Core> out;
    const auto holds_mark = [&](std::size_t begin, std::size_t end) {
        return text.text().substr(begin, end - begin).find(kEllipsis) != std::string_view::npos;
    };
    const auto offer = [&](std::size_t width, std::pair<std::size_t, std::size_t> a,
                           std::pair<std::size_t, std::size_t> b = {0, 0}) {
        if (width > columns) return;
        Core core{width, b.second > b.first ? 2u : 1u, {a, b}};
        out.push_back(core);
    };
    // Its own start, and its own end.
    const std::size_t start_shared = starts_.most_shared(t);
    if (start_shared < normal_size) {
        const std::size_t s = text.unit_end_at_normal(start_shared);
        if (s < size && !holds_mark(0, s)) offer(text.width_of(0, s) + 1, {0, s});
    }
    const std::size_t end_shared = ends_.most_shared(t);
    if (end_shared < normal_size) {
        const std::size_t e = text.unit_start_at_normal(normal_size - end_shared - 1);
        if (e > 0 && !holds_mark(e, size)) offer(text.width_of(e, size) + 1, {e, size});
    }
    // A start and an end: for each set of texts sharing a start with it (wider as the start
    // shortens), its shortest start that they share and the shortest end none of them shares.
    std::optional<Core> pair;
    for (std::size_t level = std::min(start_shared, normal_size); level > 0;) {
        const auto [first, last] = starts_.sharing(t, level);
        std::size_t below = 0;
        if (first > 0) below = starts_.shared[first];
        if (last + 1 < starts_.at.size()) below = std::max<std::size_t>(below, starts_.shared[last + 1]);
        const std::size_t s = text.unit_end_at_normal(below);
        const std::size_t needed = s < size ? end_needed(t, text.normal_at(s)) : 0;
        if (needed > 0 && needed < normal_size) {
            const std::size_t e = text.unit_start_at_normal(normal_size - needed);
            const std::size_t end_width = text.width_of(e, size);
            if (end_width + 1 > columns) break;  // ends only lengthen from here
            const std::size_t width = text.width_of(0, s) + 1 + end_width;
            if (e > s && !holds_mark(0, s) && !holds_mark(e, size) && (!pair || width < pair->width)) {
                pair = Core{width, 2, {{0, s}, {e, size}}};
            }
        }
        level = below;
    }
    if (pair) offer(pair->width, pair->piece[0], pair->piece[1]);
    // A part of its own, wanted only where none of those fits: those the list's shared start
    // and end show, else the narrowest the suffix array shows.
    if (out.empty() && columns >= 3) {
        for (const auto& [own_begin, own_end] : {own_middle(t), delimited_part(t)}) {
            if (own_end <= own_begin) continue;
            const std::size_t a = text.unit_start_at_normal(own_begin), b = text.unit_end_at_normal(own_end - 1);
            if (a > 0 && b < size && !holds_mark(a, b)) offer(text.width_of(a, b) + 2, {a, b});
        }
    }
    if (out.empty() && suffixes && columns >= 3) {
        std::optional<Core> own;
        for (std::size_t a = text.unit_end(0); a < size; a = text.unit_end(a)) {
            const std::uint32_t own_end = own_part_end(t, text.normal_at(a));
            if (own_end == kNone) continue;
            const std::size_t b = text.unit_end_at_normal(own_end - 1);
            if (b >= size) break;  // pieces from further on end no sooner
            const std::size_t width = text.width_of(a, b) + 2;
            if (!holds_mark(a, b) && (!own || width < own->width)) own = Core{width, 1, {{a, b}, {0, 0}}};
        }
        if (own) offer(own->width, own->piece[0]);
    }
    std::stable_sort(out.begin(), out.end(), [](const Core& a, const Core& b) { return a.width < b.width; });
    return out;
}

}  // namespace text::cut_detail
