#include "devtools/headless/UiScript.h"

#include "engine/core/NumberText.h"

#include <cmath>

namespace Brimrock::Headless {

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string Unquote(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// One line into a command; an empty string when it parsed, else why not.
std::string ParseLine(std::string_view line, UiScriptCommand& command)
{
    const std::size_t blank = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank));
    using Kind = UiScriptCommand::Kind;
    struct Entry {
        std::string_view word;
        Kind kind;
        bool takesText;
    };
    static constexpr Entry kCommands[] = {
        {"wait", Kind::Wait, false},          {"tap", Kind::Tap, true},
        {"dump", Kind::Dump, false},          {"snapshot", Kind::Snapshot, true},
        {"expect-text", Kind::ExpectText, true}, {"expect-shown", Kind::ExpectShown, true},
        {"quit", Kind::Quit, false},
    };
    const Entry* entry = nullptr;
    for (const Entry& e : kCommands)
        if (e.word == word) entry = &e;
    if (!entry) return "unknown command '" + std::string(word) + "'";
    command.kind = entry->kind;
    if (entry->takesText) {
        command.argument = Unquote(rest);
        if (command.argument.empty()) return std::string(word) + " needs an argument";
        return {};
    }
    switch (entry->kind) {
    case Kind::Wait: {
        double seconds = 0.0;
        if (!Engine::Invariant::TryParseDouble(rest, seconds) || !std::isfinite(seconds) || seconds < 0.0)
            return "wait needs a number of seconds, 0 or more (got '" + std::string(rest) + "')";
        command.seconds = seconds;
        return {};
    }
    case Kind::Quit: {
        std::int32_t code = 0;
        if (!rest.empty() && (!Engine::Invariant::TryParseInt32(rest, code) || code < 0 || code > 255))
            return "quit takes an exit code from 0 to 255 (got '" + std::string(rest) + "')";
        command.code = code;
        return {};
    }
    default:
        if (!rest.empty()) return std::string(word) + " takes no argument";
        return {};
    }
}

} // namespace

bool UiScript::Parse(std::string_view script, std::vector<UiScriptCommand>& commands, std::string& error)
{
    commands.clear();
    int number = 0;
    std::size_t start = 0;
    while (start <= script.size()) {
        const std::size_t end = std::min(script.find('\n', start), script.size());
        const std::string_view line = Trim(script.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line.front() == '#') continue;
        UiScriptCommand command;
        command.origin = "script line " + std::to_string(number);
        command.text = std::string(line);
        if (std::string why = ParseLine(line, command); !why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            commands.clear();
            return false;
        }
        commands.push_back(std::move(command));
    }
    return true;
}

UiScriptCommand UiScript::Tap(std::string name)
{
    UiScriptCommand command;
    command.kind = UiScriptCommand::Kind::Tap;
    command.origin = "--tap";
    command.text = "tap " + name;
    command.argument = std::move(name);
    return command;
}

} // namespace Brimrock::Headless
