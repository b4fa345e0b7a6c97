#pragma once
#include <string>

#include "game/core/content_check.h"

namespace fog {

// content/README.md: every card with its kind, name, the numbers its id carries, where it comes from and what
// it is used for, then the task chain.
std::string card_table_markdown(const ContentTables& t, const SceneValues& scene);

}  // namespace fog
