#pragma once
// A program text as a control shows it. The control shows the text converted for display, where
// bytes that do not decode become U+FFFD; the text itself is kept beside it, so that reading back
// a text the user has not changed gives the stored bytes, byte for byte.

#include <string>
#include <string_view>

#include "web/text.h"

namespace tavolin {

struct StoredText {
    Text stored;
    std::u16string shown;

    static StoredText of(const Text& text);

    // What a control that now shows `current` holds: the stored bytes while it still shows what
    // was set, else the shown characters as program text.
    Text read(std::u16string_view current) const;
};

}  // namespace tavolin
