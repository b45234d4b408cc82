// The options rows added after ghost tapping (keys, volume, scroll, display) and the
// layout of the whole list.
#pragma once

namespace Engine {
class Transform;
} // namespace Engine

namespace Marrowbeat {

class OptionsMenu;

// Appends each row's label to options.TextObject and its sub-panel to options.PanelObject.
void BuildMoreOptions(OptionsMenu &options, Engine::Transform &root);
// Spaces the list's labels evenly between the header and the bottom buttons, however many
// rows it has; the ghost-tapping toggle follows its row.
void LayOutOptionRows(OptionsMenu &options);

} // namespace Marrowbeat
