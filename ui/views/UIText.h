#pragma once
// Where screens put player-visible text. Labels hold templates such as "[/s.LEVEL_TITLE]";
// this is the one place that turns a template into what the label shows.
#include <string>

#include "platform/ui/UI.h"

namespace UI {

// Sets a label's text template (null label: nothing).
void SetTemplateText(Platform::Text* label, const std::string& textTemplate);
// The text a template shows. Until the context tree is attached, a template "[/s.KEY]" shows KEY.
std::string ExpandTemplate(const std::string& textTemplate);

}  // namespace UI
