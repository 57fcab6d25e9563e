#include "ui/common/cut_in_rooms.h"

#include <algorithm>

#include "text/width.h"

namespace quillet {

std::vector<std::string> cut_apart_in_rooms(std::span<const text::CutLabel> labels,
                                            std::span<const std::size_t> rooms) {
    std::vector<std::string> shown;
    shown.reserve(labels.size());
    for (const text::CutLabel& label : labels) shown.emplace_back(label.text);
    std::vector<std::size_t> cut;  // the labels that do not fit whole in their own room
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (text::display_width(labels[k].text) > rooms[k]) cut.push_back(k);
    }
    if (cut.empty()) return shown;
    if (labels.size() == 1) return {text::cut_label(labels.front(), rooms.front())};
    std::vector<std::size_t> cut_rooms;
    for (const std::size_t k : cut) cut_rooms.push_back(rooms[k]);
    std::sort(cut_rooms.begin(), cut_rooms.end());
    cut_rooms.erase(std::unique(cut_rooms.begin(), cut_rooms.end()), cut_rooms.end());
    // Each room's cut of the whole list keeps whole the labels that fit it and tells the others
    // apart from them and from each other; a label that fits its own room but not this one is
    // wider than any reading of it, so it never reads as one.
    const auto cut_in = [&](std::size_t room, bool every_cut_label) {
        const std::vector<std::string> readings = text::cut_apart(labels, room);
        for (const std::size_t k : cut) {
            if (every_cut_label || rooms[k] == room) shown[k] = readings[k];
        }
    };
    for (const std::size_t room : cut_rooms) cut_in(room, false);
    if (cut_rooms.size() == 1) return shown;
    // Readings of different rooms come from different cuts: should two different texts read
    // the same, each text cut shows its reading in the least room, one cut for them all.
    std::vector<std::size_t> by_reading = cut;
    std::sort(by_reading.begin(), by_reading.end(), [&](std::size_t a, std::size_t b) { return shown[a] < shown[b]; });
    for (std::size_t from = 0; from < by_reading.size();) {
        std::size_t to = from + 1;
        bool other_text = false, other_room = false;
        for (; to < by_reading.size() && shown[by_reading[to]] == shown[by_reading[from]]; ++to) {
            other_text = other_text || labels[by_reading[to]].text != labels[by_reading[from]].text;
            other_room = other_room || rooms[by_reading[to]] != rooms[by_reading[from]];
        }
        if (other_text && other_room) {
            cut_in(cut_rooms.front(), true);
            break;
        }
        from = to;
    }
    return shown;
}

}  // namespace quillet
