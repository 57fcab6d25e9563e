/*
 * Reads and writes the session file's JSON text. parse first bounds the nesting depth, then runs a
 * SAX pass with TopLevelKeyCheck to refuse a repeated top-level key. It then parses the text again
 * into a DOM and copies each known key into a Session that already holds the defaults. A known key
 * of the wrong type rejects the whole text, and an unknown key is ignored. load falls back to an
 * empty Session on any failure, and serialize writes the keys in a fixed order.
 */
#include "app/session.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/json_text.h"

namespace quillet {
namespace {

// Walks the document once to reject what the DOM parser would accept silently: a
// top-level key given twice. Nesting depth is checked before.
class TopLevelKeyCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    // Set just before key() stops the walk, so a stopped parse can be told apart from a malformed
    // one.
    bool duplicate = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Objects and arrays share the one depth counter, so depth 1 is the outermost container. For
    // example, in {"a":{"a":1}} the inner "a" is seen at depth 2, is not recorded, and passes.
    bool start_object(std::size_t) override { return ++depth_, true; }
    // Returning false aborts sax_parse at the first repeated top-level key, so nothing after it is
    // walked.
    bool key(string_t& name) override {
        if (depth_ == 1 && !keys_.insert(name).second) {
            duplicate = true;
            return false;
        }
        return true;
    }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return ++depth_, true; }
    bool end_array() override { return --depth_, true; }
    // Returning false makes sax_parse report failure, so malformed text is refused here, before
    // the DOM parse.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    std::size_t depth_ = 0;
    std::set<std::string> keys_;
};

// An absent key leaves out as it was (the caller's default) and succeeds. A JSON null here fails,
// unlike in read_optional_text.
bool read_text(const nlohmann::json& doc, const char* key, std::string& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// A null is treated like an absent key, so an optional field stays empty.
bool read_optional_text(const nlohmann::json& doc, const char* key,
                        std::optional<std::string>& out) {
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<Session> Session::parse(std::string_view text) {
    if (!json_nesting_within(text)) return std::nullopt;
    TopLevelKeyCheck check;
    if (!nlohmann::json::sax_parse(text, &check) || check.duplicate) return std::nullopt;
    // With exceptions off, a failed parse gives a discarded value instead of throwing. Text that
    // passed the SAX pass can still be a non-object, e.g. "[1]", which is refused just below.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;

    // The defaults are set before any key is read, so each absent key keeps its default.
    Session s;
    s.focus = "tree";
    s.view = "explorer";
    s.detail_tab = "summary";
    s.todo_filter = "all";
    if (!read_optional_text(doc, "experiment_path", s.experiment_path)) return std::nullopt;
    if (!read_optional_text(doc, "run_id", s.run_id)) return std::nullopt;
    if (!read_text(doc, "focus", s.focus)) return std::nullopt;
    if (!read_text(doc, "view", s.view)) return std::nullopt;
    if (!read_text(doc, "detail_tab", s.detail_tab)) return std::nullopt;
    if (!read_text(doc, "todo_filter", s.todo_filter)) return std::nullopt;
    if (auto it = doc.find("show_archived"); it != doc.end()) {
        if (!it->is_boolean()) return std::nullopt;
        s.show_archived = it->get<bool>();
    }
    // Entries are appended in file order and duplicates are kept; one non-string entry rejects the
    // whole session.
    if (auto it = doc.find("marked_runs"); it != doc.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const auto& entry : *it) {
            if (!entry.is_string()) return std::nullopt;
            s.marked_runs.push_back(entry.get<std::string>());
        }
    }
    return s;
}

Session Session::load(const std::filesystem::path& store_dir) {
    const std::filesystem::path file = store_dir / "session.json";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Session{};  // a FIFO would block
    std::ifstream in(file, std::ios::binary);
    if (!in) return Session{};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Session{};
    // An invalid file gives Session{}, whose texts are empty, not parse's "tree"/"explorer"
    // defaults.
    return parse(text).value_or(Session{});
}

std::optional<std::string> Session::serialize() const {
    // ordered_json keeps insertion order, so the file lists keys in this order. An empty optional
    // is left out rather than written as null, and parse reads it back as empty either way.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    if (experiment_path) doc["experiment_path"] = *experiment_path;
    if (run_id) doc["run_id"] = *run_id;
    doc["focus"] = focus;
    doc["view"] = view;
    doc["detail_tab"] = detail_tab;
    doc["show_archived"] = show_archived;
    doc["marked_runs"] = marked_runs;
    doc["todo_filter"] = todo_filter;
    try {
        return doc.dump(2);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a text that is not valid UTF-8
    }
}

}  // namespace quillet
