#include "MessageInserts.h"

#include <cctype>

namespace kxquery {
namespace {

bool isDigit(char character) {
    return std::isdigit(static_cast<unsigned char>(character)) != 0;
}

} // namespace

std::string withInserts(std::string_view message, std::string_view insert) {
    std::string text;
    for (std::size_t at = 0; at < message.size();) {
        std::size_t end = at + 1;
        if (message[at] != '%' || end == message.size() || !isDigit(message[end])) {
            text += message[at++];
            continue;
        }
        while (end < message.size() && isDigit(message[end])) {
            ++end;
        }
        // A printf format may follow the number, between exclamation marks: "%1!s!".
        const std::size_t closing = message.find('!', end + 1);
        if (end < message.size() && message[end] == '!' && closing != std::string_view::npos) {
            end = closing + 1;
        }
        text += insert;
        at = end;
    }
    return text;
}

} // namespace kxquery
