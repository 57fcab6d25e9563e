#include "support/cut_oracle.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/cut_units.h"
#include "text/width.h"

namespace test_support {

namespace {

constexpr std::string_view kMark = "\u2026";
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `s` in NFC, each malformed byte read as U+FFFD first (as text/width.h reads it).
std::string nfc(std::string_view s) {
    if (is_ascii(s)) return std::string(s);
    std::string valid;
    for (std::size_t pos = 0; pos < s.size();) text::append_utf8(valid, text::decode_utf8(s, pos));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return valid;
    const icu::UnicodeString normal = normalizer->normalize(icu::UnicodeString::fromUTF8(valid), status);
    if (U_FAILURE(status)) return valid;
    std::string out;
    normal.toUTF8String(out);
    return out;
}

// Text i of a list, with the others in NFC, and its pieces: runs of its units, in NFC.
class Forms {
public:
    Forms(std::span<const std::string> texts, std::size_t i) : text_(texts[i]), units_(cut_units(texts[i])) {
        for (std::size_t j = 0; j < texts.size(); ++j) {
            if (j != i) others_.push_back(nfc(texts[j]));
        }
    }

    std::size_t narrowest() const {
        const std::size_t u = units_.size();
        std::size_t best = kNone;
        const auto offer = [&](std::size_t width) { best = std::min(best, width); };

        // The whole text.
        const std::string whole = piece(0, u);
        if (!holds_mark(whole) && none_other([&](const std::string& t) { return t == whole; })) {
            offer(width(0, u));
        }
        if (u == 0) return best;

        // Its own start: the first that no other text starts with is the narrowest.
        for (std::size_t k = 0; k < u; ++k) {
            const std::string s = piece(0, k);
            if (holds_mark(s)) break;
            if ((k == 0 || width(0, k) > 0) && none_other([&](const std::string& t) { return t.starts_with(s); })) {
                offer(width(0, k) + 1);
                break;
            }
        }
        // Its own end.
        for (std::size_t e = 1; e < u; ++e) {
            const std::string end = piece(u - e, u);
            if (holds_mark(end)) break;
            if (width(u - e, u) > 0 && none_other([&](const std::string& t) { return t.ends_with(end); })) {
                offer(width(u - e, u) + 1);
                break;
            }
        }
        // A start and an end: for each start, the shortest end that no text sharing it shares.
        std::vector<std::string> ends(u);
        for (std::size_t e = 1; e < u; ++e) ends[e] = piece(u - e, u);
        for (std::size_t k = 1; k + 2 <= u; ++k) {
            const std::string s = piece(0, k);
            if (holds_mark(s)) break;
            if (width(0, k) == 0) continue;
            for (std::size_t e = 1; k + e < u; ++e) {
                const std::string& end = ends[e];
                if (holds_mark(end)) break;
                if (width(u - e, u) > 0 && none_other([&](const std::string& t) { return t.starts_with(s) && t.ends_with(end); })) {
                    offer(width(0, k) + 1 + width(u - e, u));
                    break;
                }
            }
        }
        // A part of its own, [a, b): for each start a, the shortest one no other text holds. A
        // piece another text holds is held within any piece inside it too, and one of no width
        // holds none of any width, so the shortest end for a + 1 is no shorter than for a: every
        // [a, c) with c < b is held by another text or shows nothing.
        std::size_t b = 1;
        for (std::size_t a = 1; a + 2 <= u; ++a) {
            b = std::max(b, a + 1);
            while (b < u) {
                const std::string m = piece(a, b);
                if (holds_mark(m)) break;
                if (width(a, b) > 0 && none_other([&](const std::string& t) { return t.find(m) != std::string::npos; })) {
                    offer(width(a, b) + 2);
                    break;
                }
                ++b;
            }
        }
        return best;
    }

private:
    // Units [a, b) of the text, in NFC.
    std::string piece(std::size_t a, std::size_t b) const {
        if (a >= b) return {};
        return nfc(std::string_view(text_).substr(units_[a].begin, units_[b - 1].end - units_[a].begin));
    }
    std::size_t width(std::size_t a, std::size_t b) const {
        std::size_t w = 0;
        for (std::size_t k = a; k < b; ++k) w += units_[k].width;
        return w;
    }
    static bool holds_mark(std::string_view piece) { return piece.find(kMark) != std::string_view::npos; }

    template <class Pred>
    bool none_other(Pred pred) const {
        return std::none_of(others_.begin(), others_.end(), pred);
    }

    std::string_view text_;
    std::vector<CutUnit> units_;
    std::vector<std::string> others_;  // the other texts, in NFC
};

}  // namespace

bool reads_as(std::string_view shown, std::string_view full) {
    const std::string pattern = nfc(shown), target = nfc(full);
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0;;) {
        const std::size_t mark = pattern.find(kMark, from);
        if (mark == std::string::npos) {
            pieces.push_back(std::string_view(pattern).substr(from));
            break;
        }
        pieces.push_back(std::string_view(pattern).substr(from, mark - from));
        from = mark + kMark.size();
    }
    if (pieces.size() == 1) return pattern == target;
    // The first piece starts the text, the last ends it, and each between lies after the one
    // before: the leftmost place for each leaves the most room to those after it.
    const std::string_view first = pieces.front(), last = pieces.back();
    if (!target.starts_with(first)) return false;
    std::size_t at = first.size();
    for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
        const std::size_t found = target.find(pieces[k], at);
        if (found == std::string::npos) return false;
        at = found + pieces[k].size();
    }
    return target.size() >= at + last.size() && std::string_view(target).ends_with(last);
}

std::size_t narrowest_identifying_width(std::span<const std::string> texts, std::size_t i) {
    if (i >= texts.size()) return kNone;
    return Forms(texts, i).narrowest();
}

}  // namespace test_support
