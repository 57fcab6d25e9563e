#pragma once
// Unicode helpers the configuration needs: full lower-case mapping and White_Space trim.
#include <string>
#include <string_view>

namespace quillet::config_detail {

std::string lower_case(std::string_view text);
std::string_view trim_white_space(std::string_view text);
bool is_valid_utf8(std::string_view text);

}  // namespace quillet::config_detail
