// The cuts of text to fewer columns (text/cut.h): a list of names cut apart, each name cut
// alone as a label, and every pair of them cut apart on its own. A list's cut identifies: each
// reading, read with each "…" as any text, reads as its own text and as no other text of the
// list wherever one of its cuts that does fits the room (support/cut_oracle.h measures that).
#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support.h"
#include "support/cut_oracle.h"
#include "support/cut_units.h"
#include "targets.h"
#include "text/cut.h"
#include "text/width.h"

namespace quillet::fuzz {

namespace {

constexpr std::size_t kMaxTexts = 12;
constexpr std::size_t kMaxTextBytes = 64;
constexpr std::uint8_t kSeparator = 0xFF;

// Bytes that are never UTF-8 stand for texts that make cuts hard: the mark of a cut itself, a
// mark that joins the cluster before it, a wide character, a word break, no width at all, an
// emoji with a modifier, a flag.
std::string_view token(std::uint8_t b) {
    switch (b) {
        case 0xF8: return "\u2026";
        case 0xF9: return "\u0301";
        case 0xFA: return "\u4e2d";
        case 0xFB: return "/";
        case 0xFC: return "\u200b";
        case 0xFD: return "\U0001F44D\U0001F3FD";
        case 0xFE: return "\U0001F1E9\U0001F1EA";
        default: return {};
    }
}

// `raw` as valid UTF-8: tokens expanded, other bad bytes read as U+FFFD.
std::string valid_text(std::string_view raw) {
    std::string out;
    for (std::size_t pos = 0; pos < raw.size();) {
        const std::string_view t = token(static_cast<std::uint8_t>(raw[pos]));
        if (!t.empty()) {
            out.append(t);
            ++pos;
            continue;
        }
        text::append_utf8(out, text::decode_utf8(raw, pos));
    }
    return out;
}

bool is_valid_utf8(std::string_view s) {
    std::string again;
    for (std::size_t pos = 0; pos < s.size();) text::append_utf8(again, text::decode_utf8(s, pos));
    return again == s;
}

using Unit = test_support::CutUnit;

// A text of the list with its units, found once.
struct Text {
    text::CutLabel label;
    std::vector<Unit> units;
};

// Whether `reading` is `t`'s units in order, with runs of them left out, each run (of one unit
// or more) standing as one "…". The text may hold "…" itself.
bool reads_as_cut_of(std::string_view reading, const Text& t) {
    const std::string_view s = t.label.text;
    const std::size_t r = reading.size(), u = t.units.size();
    // reached[(i * (u + 1) + j) * 2 + gap]: the first i bytes of the reading are the first j
    // units, the last of them left out (gap) or kept.
    std::vector<char> reached((r + 1) * (u + 1) * 2, 0);
    const auto at = [&](std::size_t i, std::size_t j, bool gap) { return (i * (u + 1) + j) * 2 + (gap ? 1 : 0); };
    reached[at(0, 0, false)] = 1;
    const std::string_view mark = text::kEllipsis;
    for (std::size_t i = 0; i <= r; ++i) {
        const std::string_view from_here = reading.substr(i);
        const bool mark_here = from_here.starts_with(mark);
        for (std::size_t j = 0; j < u; ++j) {
            const bool kept = reached[at(i, j, false)] != 0, gap = reached[at(i, j, true)] != 0;
            if (!kept && !gap) continue;
            const std::string_view unit = s.substr(t.units[j].begin, t.units[j].end - t.units[j].begin);
            if (from_here.starts_with(unit)) reached[at(i + unit.size(), j + 1, false)] = 1;
            if (gap) reached[at(i, j + 1, true)] = 1;
            if (kept && mark_here) reached[at(i + mark.size(), j + 1, true)] = 1;
        }
    }
    return reached[at(r, u, false)] != 0 || reached[at(r, u, true)] != 0;
}

// What a reading of a text in `columns` must be: no wider; whole when the text fits, nothing
// in no columns, else a cut of it that says so.
void check_reading(const Text& t, const std::string& reading, std::size_t columns) {
    fuzz_check(is_valid_utf8(reading));
    fuzz_check(text::display_width(reading) <= columns);
    if (text::display_width(t.label.text) <= columns) {
        fuzz_check(reading == t.label.text);
    } else if (columns == 0) {
        fuzz_check(reading.empty());
    } else {
        fuzz_check(reading != t.label.text);
        fuzz_check(reads_as_cut_of(reading, t));
    }
}

// Each reading of `shown` (the cut of `texts`, in `columns`) reads as its own text, and as no
// other text of the list where the narrowest cut of its text that does fits the room.
void check_identifies(std::span<const std::string> texts, std::span<const std::string> shown, std::size_t columns) {
    if (columns == 0) return;  // nothing shows
    for (std::size_t i = 0; i < texts.size(); ++i) {
        fuzz_check(test_support::reads_as(shown[i], texts[i]));
        bool alone = true;
        for (std::size_t j = 0; j < texts.size() && alone; ++j) {
            alone = j == i || !test_support::reads_as(shown[i], texts[j]);
        }
        if (!alone) fuzz_check(test_support::narrowest_identifying_width(texts, i) > columns);
    }
}

// The start of the cluster of `t` holding byte `at` (`at` itself between clusters).
std::size_t cluster_start(const Text& t, std::size_t at) {
    for (const Unit& unit : t.units) {
        if (unit.begin < at && at < unit.end) return unit.begin;
    }
    return at;
}

// The width of the first cluster of `t` from byte `from` on (0 when there is none).
std::size_t cluster_width_from(const Text& t, std::size_t from) {
    for (const Unit& unit : t.units) {
        if (unit.cluster && unit.begin >= from) return unit.width;
    }
    return 0;
}

// Whether what tells `a` and `b` apart fits between two "…": the clusters where they part.
bool apart_fits(const Text& a, const Text& b, std::size_t columns) {
    const std::string_view sa = a.label.text, sb = b.label.text;
    const auto shared =
        static_cast<std::size_t>(std::mismatch(sa.begin(), sa.end(), sb.begin(), sb.end()).first - sa.begin());
    const std::size_t parts = std::min(cluster_start(a, shared), cluster_start(b, shared));
    return 2 + std::max(cluster_width_from(a, parts), cluster_width_from(b, parts)) <= columns;
}

// Pieces of the shared starts and ends and of the own parts of a generated list: words, word
// breaks, a wide character, a letter with a mark on it. None starts with a mark, so a part
// made of them starts a cluster.
constexpr std::string_view kPieces[] = {"model", ".", "_", "/", "layer", "a", "b", "\u4e2d\u6587", "e\u0301",
                                        "x", "encoder", "-", " ", "0", "seed"};

std::string pieces_from(ByteReader& in, std::size_t count) {
    std::string out;
    for (std::size_t k = 0; k < count; ++k) out.append(kPieces[in.byte() % std::size(kPieces)]);
    return out;
}

// The own part of name `i`, of the kind the input chose: a counter, padded or not; a counter
// in letters; a counter in wide digits; pieces.
std::string own_part(std::uint8_t kind, std::size_t i, std::size_t pad, ByteReader& in) {
    static constexpr std::string_view kWideDigits[] = {"\u96f6", "\u4e00", "\u4e8c", "\u4e09",
                                                       "\u56db", "\u4e94", "\u516d", "\u4e03"};
    std::string out;
    switch (kind % 4) {
        case 0: {
            const std::string digits = std::to_string(i);
            return std::string(pad > digits.size() ? pad - digits.size() : 0, '0') + digits;
        }
        case 1:
            do {
                out.insert(out.begin(), static_cast<char>('a' + i % 26));
                i /= 26;
            } while (i > 0);
            return out;
        case 2:
            do {
                out.insert(0, kWideDigits[i % 8]);
                i /= 8;
            } while (i > 0);
            return out;
        default: return pieces_from(in, 1 + in.byte() % 3);
    }
}

// A list whose names share a start and an end and differ in a part of their own between
// them: whenever every own part fits between two "…", every name reads apart, however many
// there are; and every reading is sound.
void check_generated_list(ByteReader& in, std::size_t columns) {
    const std::size_t count = 2 + in.u16() % 199;
    const std::string start = pieces_from(in, in.byte() % 6);
    const std::string end = pieces_from(in, in.byte() % 6);
    const std::uint8_t kind = in.byte();
    const std::size_t pad = in.byte() % 4;
    std::vector<std::string> names;
    bool fits = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string own = own_part(kind, i, pad, in);
        if (own.empty()) continue;
        fits = fits && text::display_width(own) + 2 <= columns;
        names.push_back(start + own + end);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const std::vector<std::string> shown = text::cut_apart(names, columns);
    for (std::size_t i = 0; i < names.size(); ++i) {
        check_reading({{names[i]}, test_support::cut_units(names[i])}, shown[i], columns);
    }
    // The measure is brute force: a list of a few dozen names shows what a longer one would.
    if (names.size() <= 48) check_identifies(names, shown, columns);
    if (fits) fuzz_check(std::set<std::string>(shown.begin(), shown.end()).size() == names.size());
}

}  // namespace

// Input: the columns (byte 0, below 64); a flags byte (1: each text starts with two bytes
// giving its part starts; 2: the first text is listed once more at the end, with other part
// starts; 4: the rest makes a generated list instead, see check_generated_list); then texts
// separated by 0xFF, each at most 64 bytes, at most 12 of them. Bytes 0xF8-0xFE stand for
// texts hard to cut (see token), other invalid UTF-8 for U+FFFD.
int cut(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::size_t columns = in.byte() % 64;
    const std::uint8_t flags = in.byte();
    if ((flags & 4) != 0) {
        check_generated_list(in, columns);
        return 0;
    }
    const std::string_view rest = in.rest();

    std::vector<std::string> texts;
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    for (std::size_t from = 0; from <= rest.size() && texts.size() < kMaxTexts;) {
        std::size_t end = rest.find(static_cast<char>(kSeparator), from);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view raw = rest.substr(from, std::min(end - from, kMaxTextBytes));
        from = end + 1;
        std::pair<std::size_t, std::size_t> starts{0, 0};
        if ((flags & 1) != 0 && raw.size() >= 2) {
            starts = {static_cast<std::uint8_t>(raw[0]), static_cast<std::uint8_t>(raw[1])};
            raw.remove_prefix(2);
        }
        texts.push_back(valid_text(raw));
        // Part starts anywhere in the text or past it, inside clusters and sequences too.
        parts.emplace_back(starts.first % (texts.back().size() + 2), starts.second % (texts.back().size() + 2));
    }
    std::vector<Text> list;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        list.push_back({{texts[i], parts[i].first, parts[i].second}, test_support::cut_units(texts[i])});
    }
    if ((flags & 2) != 0 && !list.empty()) {
        list.push_back({{texts[0], parts[0].second, parts[0].first}, list[0].units});
    }
    std::vector<text::CutLabel> labels;
    for (const Text& t : list) labels.push_back(t.label);

    for (const Text& t : list) check_reading(t, text::cut_label(t.label, columns), columns);

    const std::vector<std::string> shown = text::cut_apart(labels, columns);
    fuzz_check(shown.size() == labels.size());
    std::vector<std::string> listed;
    for (const text::CutLabel& label : labels) listed.emplace_back(label.text);
    check_identifies(listed, shown, columns);
    // A cut text has at least about half the columns readings of each kind (its start before
    // "…", its end after it, at every width). With more of them than the readings the others
    // hold and those that read alike (one and a half per text at most), one is always free,
    // and then no two different texts read the same; a text shown whole is never read as
    // another.
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (std::find(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(i), texts[i]) ==
            texts.begin() + static_cast<std::ptrdiff_t>(i)) {
            ++distinct;
        }
    }
    const bool room_for_all = columns >= 3 * distinct + 4;
    for (std::size_t i = 0; i < list.size(); ++i) {
        check_reading(list[i], shown[i], columns);
        for (std::size_t j = 0; j < i; ++j) {
            // Equal texts read the same.
            if (labels[i].text == labels[j].text) {
                fuzz_check(shown[i] == shown[j]);
            } else if (room_for_all) {
                fuzz_check(shown[i] != shown[j]);
            }
        }
    }

    // Two texts alone read differently whenever what tells them apart fits.
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (labels[i].text == labels[j].text) continue;
            const std::vector<text::CutLabel> pair{labels[i], labels[j]};
            const std::vector<std::string> apart = text::cut_apart(pair, columns);
            check_reading(list[i], apart[0], columns);
            check_reading(list[j], apart[1], columns);
            if (apart_fits(list[i], list[j], columns)) fuzz_check(apart[0] != apart[1]);
        }
    }
    return 0;
}

}  // namespace quillet::fuzz
