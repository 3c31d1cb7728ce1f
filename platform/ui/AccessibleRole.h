// What a view is to assistive technology; Automatic derives it from the kind of view.
#pragma once

namespace vk {

enum class AccessibleRole {
    Automatic, // from the view's kind: a button, a text field, a label's text, a picture with a label …
    None, // decoration, or a container whose parts speak for themselves
    Button,
    Tab, // one of a tab bar's buttons; selected when its section is shown
    TextField,
    StaticText,
    Picture,
    List,
    Cell,
    Slider,
    Group, // a labelled part of a screen (a card), read with its contents
    Alert, // announced when it appears, with its label and hint
    Busy,
    Web,
};

} // namespace vk
