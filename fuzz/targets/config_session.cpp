// The two files of the store the program reads at start: config.toml and session.json.
#include <sstream>
#include <string>

#include "app/session.h"
#include "config/config.h"
#include "support.h"
#include "targets.h"

namespace quillet::fuzz {

// Input: the text of config.toml, read as the program reads it at start-up (never fails:
// the defaults and a warning for what it cannot use). A byte-order mark before the text
// changes nothing: it reads, or fails with the same report at the same place, either way.
// (The configurations themselves are not compared: a NaN in one equals nothing.)
int config(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path dir = scratch_dir() / "config";
    std::filesystem::create_directories(dir);
    write_file(dir / "config.toml", text);
    std::ostringstream warnings;
    const Config loaded = load_config(dir, warnings);
    (void)loaded;

    constexpr std::string_view bom = "\xEF\xBB\xBF";
    const std::string_view bare = text.starts_with(bom) ? text.substr(bom.size()) : text;
    const Result<Config> plain = parse_config(bare, "config.toml");
    // Only one mark is skipped: a second one is text, and wrong there.
    if (bare.starts_with(bom)) return 0;
    const Result<Config> marked = parse_config(std::string(bom) + std::string(bare), "config.toml");
    fuzz_check(plain.ok() == marked.ok());
    fuzz_check(plain.ok() || plain.error().message() == marked.error().message());
    return 0;
}

// Input: the text of session.json. What parses writes back out, and what is written
// parses again to the same session.
int session(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Session> parsed = Session::parse(text);
    if (!parsed) return 0;
    const std::optional<std::string> written = parsed->serialize();
    if (!written) return 0;
    const std::optional<Session> again = Session::parse(*written);
    fuzz_check(again.has_value());
    fuzz_check(again->serialize() == written);
    return 0;
}

}  // namespace quillet::fuzz
