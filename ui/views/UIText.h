#pragma once
// Where screens put player-visible text. Labels hold templates such as "[/s.LEVEL_TITLE]";
// this is the one place that turns a template into what the label shows.
#include <string>

#include "platform/ui/UI.h"

namespace UI {

// Sets a label's text template (null label: nothing). A label with a ContextText is bound to it;
// any other shows the template expanded once.
void SetTemplateText(Platform::Text* label, const std::string& textTemplate);
// The text a template shows now (the template itself while there is no context tree).
std::string ExpandTemplate(const std::string& textTemplate);

}  // namespace UI
