#pragma once
// session.json: the interface's place carried from one run of the program to the next.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct Session {
    std::optional<std::string> experiment_path;
    std::optional<std::string> run_id;
    std::string focus;
    std::string view;
    std::string detail_tab;
    bool show_archived = false;
    std::vector<std::string> marked_runs;
    std::string todo_filter;

    // Reads store_dir/session.json. Never fails: a missing, unreadable or invalid
    // file gives the empty session (all texts empty, nothing marked).
    static Session load(const std::filesystem::path& store_dir);
    // Parses the file's text; nothing when it is not a valid session. Absent keys
    // take their defaults ("tree", "explorer", "summary", "all").
    static std::optional<Session> parse(std::string_view text);
    // The pretty-printed file content; nothing when a text cannot be encoded.
    std::optional<std::string> serialize() const;
    // Writes the file by way of a temporary file renamed over it.
    bool write(const std::filesystem::path& store_dir) const;
};

}  // namespace quillet
