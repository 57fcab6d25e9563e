#pragma once
// Readers of the root document and each section record.
#include <toml++/toml.h>

#include "config/config.h"
#include "error.h"

namespace quillet::config_detail {

Result<Config> read_config(const toml::table& root);

}  // namespace quillet::config_detail
