// Reads a text line by line, a line ending at LF, CR LF or CR (the ending is not part of
// the line). A text that ends with a line break has no empty line after it.
#pragma once

#include <optional>
#include <string_view>

namespace Brimrock::Content::Internal {

class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}

    // The next line, or nothing at the end of the text.
    std::optional<std::string_view> Next()
    {
        if (position_ >= text_.size()) return std::nullopt;
        const std::size_t end = text_.find_first_of("\r\n", position_);
        if (end == std::string_view::npos) {
            std::string_view line = text_.substr(position_);
            position_ = text_.size();
            return line;
        }
        std::string_view line = text_.substr(position_, end - position_);
        position_ = end + 1;
        if (text_[end] == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
        return line;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

} // namespace Brimrock::Content::Internal
