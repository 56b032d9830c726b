/*
 * Converts a text once for display, then reads a control's text back by comparing against that
 * conversion.
 */
#include "shell/stored_text.h"

namespace tavolin {

StoredText StoredText::of(const Text& text) {
    return {text, textToUtf16(text)};
}

Text StoredText::read(std::u16string_view current) const {
    return current == shown ? stored : utf16ToText(current);
}

}  // namespace tavolin
