/*
 * Turns UI script text into a list of UiScriptCommand records; it checks and stores, and no
 * command is carried out here. UiScript::Parse cuts the script into trimmed lines, ParseLine finds
 * a line's first word in a table, and the parser named there fills the fields its command uses.
 * Parsers share one convention: an empty string means success, any other text is the reason for
 * refusal, which Parse prefixes with the line number. UiScript::Tap and UiScript::Ua build the
 * same records from command line options, without a script.
 */
#include "devtools/headless/UiScript.h"

#include "engine/core/NumberText.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Excerpt.h"
#include "game/flow/EGameState.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Brimrock::Headless {

namespace {

// The carriage return counts as blank because Parse cuts at '\n' alone, so a line of a CRLF script
// still ends in '\r'. The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Takes off one pair of quotes and keeps what is inside untouched, so blanks at the ends survive:
// `" A "` gives ` A ` with both blanks.
std::string Unquote(std::string_view text)
{
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// Writes `out` only on success. Negative input is refused here, which leaves negative values free
// for ParseWaitState to mean "no limit".
std::string ParseSeconds(std::string_view rest, const char* what, double& out)
{
    double seconds = 0.0;
    // The finite test also stops infinity and NaN; NaN would slip past `seconds < 0.0`, as that
    // comparison is false for it.
    if (!Engine::Invariant::TryParseDouble(rest, seconds) || !std::isfinite(seconds) || seconds < 0.0)
        return std::string(what) + " needs a number of seconds, 0 or more (got '" + Engine::Excerpt(rest) + "')";
    out = seconds;
    return {};
}

// The name is checked now, so a misspelt state fails at parsing and not in the middle of a run.
// The command keeps the name, not the parsed state.
std::string ParseState(std::string_view name, const char* what, UiScriptCommand& command)
{
    if (name.empty()) return std::string(what) + " needs a state name";
    if (!Brimrock::Flow::ParseGameState(name)) return "unknown state '" + Engine::Excerpt(name) + "'";
    command.argument = std::string(name);
    return {};
}

// The first word and the rest, trimmed.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text)
{
    // Expects text without leading blanks; with one, the first word would come out empty. The rest
    // keeps its inner blanks, so `wait-text 5 Level up` splits into `wait-text` and `5 Level up`,
    // and a second split gives `5` and `Level up`.
    const std::size_t blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) return {text, {}};
    return {text.substr(0, blank), Trim(text.substr(blank))};
}

using Kind = UiScriptCommand::Kind;

std::string ParseText(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    command.argument = Unquote(rest);
    // Tested after unquoting, so `tap ""` is refused just like a bare `tap`.
    if (command.argument.empty()) return std::string(word) + " needs an argument";
    return {};
}

std::string ParseNothing(std::string_view word, std::string_view rest, UiScriptCommand&)
{
    if (!rest.empty()) return std::string(word) + " takes no argument";
    return {};
}

std::string ParseWait(std::string_view, std::string_view rest, UiScriptCommand& command)
{
    return ParseSeconds(rest, "wait", command.seconds);
}

std::string ParseQuit(std::string_view, std::string_view rest, UiScriptCommand& command)
{
    std::int32_t code = 0;
    // A bare `quit` skips the checks and keeps code 0; `quit 255` passes and `quit 256` is
    // refused.
    if (!rest.empty() && (!Engine::Invariant::TryParseInt32(rest, code) || code < 0 || code > 255))
        return "quit takes an exit code from 0 to 255 (got '" + Engine::Excerpt(rest) + "')";
    command.code = code;
    return {};
}

std::string ParseWaitState(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    const auto [name, limit] = SplitWord(rest);
    if (std::string why = ParseState(name, "wait-state", command); !why.empty()) return why;
    // Replaces the default of 0, which would read as a limit of zero seconds. ParseSeconds
    // overwrites it when a limit is given.
    command.seconds = -1.0;
    if (limit.empty()) return {};
    return ParseSeconds(limit, std::string(word).c_str(), command.seconds);
}

// The limit comes first so that the text can be all that remains of the line, blanks included.
std::string ParseWaitText(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    const auto [limit, text] = SplitWord(rest);
    if (std::string why = ParseSeconds(limit, std::string(word).c_str(), command.seconds); !why.empty())
        return why + " (wait-text S TEXT)";
    return ParseText(word, text, command);
}

std::string ParseOneState(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    return ParseState(rest, std::string(word).c_str(), command);
}

std::string ParseClock(std::string_view, std::string_view rest, UiScriptCommand& command)
{
    // After the plus sign is cut off, ParseSeconds still refuses a negative number, so `clock +-5`
    // fails and the clock cannot be sent backwards.
    if (rest.empty() || rest.front() != '+') return "clock needs +S, the seconds to move forward (got '" + Engine::Excerpt(rest) + "')";
    return ParseSeconds(rest.substr(1), "clock", command.seconds);
}

std::string ParseDev(std::string_view, std::string_view rest, UiScriptCommand& command)
{
    // The shape of a developer command's argument decides which field receives it: Number fills
    // `amount`, Id fills `detail`, Switch fills `code`, and None allows no argument at all.
    enum class Arg { None, Number, Id, Switch };
    struct Dev {
        std::string_view name;
        Arg arg;
    };
    static constexpr Dev kDev[] = {
        {"reset", Arg::None},          {"add-coins", Arg::Number},      {"add-chest", Arg::Id},
        {"add-card", Arg::Id},         {"add-shards", Arg::Id},         {"skip-chest-timer", Arg::None},
        {"skip-tutorial", Arg::None},  {"skip-gameplay-tutorial", Arg::None}, {"zero-damage", Arg::Switch},
        {"health-bars", Arg::Switch},
    };
    const auto [what, arg] = SplitWord(rest);
    const Dev* dev = nullptr;
    for (const Dev& d : kDev)
        if (d.name == what) dev = &d;
    if (!dev) return "unknown developer command '" + Engine::Excerpt(what) + "'";
    // Stored before the argument is checked because the messages below quote it.
    command.argument = std::string(what);
    switch (dev->arg) {
    case Arg::None:
        if (!arg.empty()) return "dev " + command.argument + " takes no argument";
        return {};
    case Arg::Number: {
        // Any whole number parses; the command itself refuses an amount it cannot take
        // (negative, beyond an int) when it runs.
        std::string_view digits = arg;
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
        // Checks the form separately from the conversion, so that text such as `1.5`, a lone `-`
        // or nothing at all is refused instead of being taken for a number too large to hold.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return "dev " + command.argument + " needs a whole number (got '" + Engine::Excerpt(arg) + "')";
        std::int64_t amount = 0;
        // The text is known to be an optional sign and digits, so a failed conversion is taken as
        // out of range: 99999999999999999999 becomes the largest 64-bit value, and the same with a
        // minus sign the smallest.
        if (!Engine::Invariant::TryParseInt64(arg, amount))
            amount = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        command.amount = amount;
        return {};
    }
    case Arg::Id:
        command.detail = Unquote(arg);
        if (command.detail.empty()) return "dev " + command.argument + " needs an id";
        return {};
    case Arg::Switch:
        if (arg != "on" && arg != "off") return "dev " + command.argument + " needs on or off (got '" + Engine::Excerpt(arg) + "')";
        command.code = arg == "on" ? 1 : 0;
        return {};
    }
    return {};
}

std::string ParseNetwork(std::string_view, std::string_view rest, UiScriptCommand& command)
{
    if (rest != "none" && rest != "wwan" && rest != "wifi")
        return "network needs none, wwan or wifi (got '" + Engine::Excerpt(rest) + "')";
    command.argument = std::string(rest);
    return {};
}

// Keeps the word itself in `argument`, unlike the developer switches in ParseDev, which store 1 or
// 0 in `code`.
std::string ParseOnOff(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    if (rest != "on" && rest != "off") return std::string(word) + " needs on or off (got '" + Engine::Excerpt(rest) + "')";
    command.argument = std::string(rest);
    return {};
}

// The texts a script puts on screen may hold line breaks, written as backslash + n.
std::string WithLineBreaks(std::string text)
{
    // The two characters shrink to one, so searching on from `at + 1` continues right behind the
    // new line break. There is no escape: two backslashes and an n become one backslash and a line
    // break.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
    return text;
}

std::string ParseHint(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    if (std::string why = ParseText(word, rest, command); !why.empty()) return why;
    command.argument = WithLineBreaks(std::move(command.argument));
    return {};
}

std::string ParseConfirm(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    // The first bar splits the line before any quotes are taken off, so a caption cannot hold a
    // bar even inside quotes, while the description can.
    const std::size_t bar = rest.find('|');
    const std::string_view caption = Trim(rest.substr(0, bar));
    if (std::string why = ParseText(word, caption, command); !why.empty()) return why + " (confirm CAPTION [| DESCRIPTION])";
    command.argument = WithLineBreaks(std::move(command.argument));
    // Without the test a missing bar would make `bar + 1` wrap to 0, and the whole line would
    // become the description. An empty description is accepted.
    if (bar != std::string_view::npos) command.detail = WithLineBreaks(Unquote(Trim(rest.substr(bar + 1))));
    return {};
}

std::string ParseUa(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    // Quotes are taken off the whole of TEXT=VALUE, not off each side. The string must stay alive
    // while the views below are cut from it.
    const std::string whole = Unquote(rest);
    const std::size_t equals = whole.find('=');
    command.argument = std::string(Trim(std::string_view(whole).substr(0, equals)));
    // Tells `ua Speed=` (an empty value) from `ua Speed` (no value); `detail` is empty in both.
    // Since the first equals sign splits, `ua A=b=c` gives the text `A` and the value `b=c`.
    command.hasValue = equals != std::string::npos;
    command.detail = command.hasValue ? std::string(Trim(std::string_view(whole).substr(equals + 1))) : std::string();
    if (command.argument.empty()) return std::string(word) + " needs the widget's text (ua TEXT[=VALUE])";
    return {};
}

std::string ParseKey(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    if (rest.empty()) return std::string(word) + " needs a key name";
    const Engine::KeyCode key = Engine::KeyCodeFromName(rest);
    if (key == Engine::KeyCode::None) return "unknown key '" + std::string(rest) + "'";
    // Stores the name that belongs to the key code found, not the spelling in the script.
    command.argument = std::string(Engine::KeyCodeName(key));
    command.code = static_cast<int>(key);
    return {};
}

std::string ParseAd(std::string_view word, std::string_view rest, UiScriptCommand& command)
{
    // The kinds a request may name (the ad module's numbers).
    static constexpr std::pair<std::string_view, int> kModules[] = {{"RewardedVideo", 1}, {"Interstitial", 2}, {"Banner", 4}};
    const auto [module, placement] = SplitWord(rest);
    const std::pair<std::string_view, int>* found = nullptr;
    for (const auto& m : kModules)
        if (m.first == module) found = &m;
    if (!found)
        return std::string(word) + " needs RewardedVideo, Interstitial or Banner (got '" + Engine::Excerpt(module) + "')";
    command.argument = std::string(module);
    command.code = found->second;
    command.detail = placement.empty() ? std::string("Default") : Unquote(placement);
    // Reached with an empty name only for a quoted empty placement such as `ad Banner ""`; leaving
    // the placement out gives `Default`.
    if (command.detail.empty()) return std::string(word) + " needs a placement name when one is given";
    return {};
}

// One line into a command; an empty string when it parsed, else why not.
std::string ParseLine(std::string_view line, UiScriptCommand& command)
{
    const auto [word, rest] = SplitWord(line);
    struct Entry {
        std::string_view word;
        Kind kind;
        std::string (*parse)(std::string_view word, std::string_view rest, UiScriptCommand& command);
    };
    // A new command needs its Kind and a row here. The shared signature lets one parser serve
    // several words, with `word` naming the right one in messages.
    static constexpr Entry kCommands[] = {
        {"wait", Kind::Wait, ParseWait},
        {"tap", Kind::Tap, ParseText},
        {"dump", Kind::Dump, ParseNothing},
        {"snapshot", Kind::Snapshot, ParseText},
        {"expect-text", Kind::ExpectText, ParseText},
        {"expect-shown", Kind::ExpectShown, ParseText},
        {"quit", Kind::Quit, ParseQuit},
        {"wait-state", Kind::WaitState, ParseWaitState},
        {"wait-text", Kind::WaitText, ParseWaitText},
        {"expect-state", Kind::ExpectState, ParseOneState},
        {"state", Kind::State, ParseOneState},
        {"pause", Kind::Pause, ParseNothing},
        {"resume", Kind::Resume, ParseNothing},
        {"clock", Kind::Clock, ParseClock},
        {"dev", Kind::Dev, ParseDev},
        {"autopilot", Kind::Autopilot, ParseOnOff},
        {"autopick", Kind::Autopick, ParseOnOff},
        {"save", Kind::Save, ParseNothing},
        {"print-save", Kind::PrintSave, ParseNothing},
        {"background", Kind::Background, ParseNothing},
        {"foreground", Kind::Foreground, ParseNothing},
        {"network", Kind::Network, ParseNetwork},
        {"native-calls", Kind::NativeCalls, ParseNothing},
        {"sdk-calls", Kind::SdkCalls, ParseNothing},
        {"notifications", Kind::Notifications, ParseNothing},
        {"hint", Kind::Hint, ParseHint},
        {"confirm", Kind::Confirm, ParseConfirm},
        {"ua", Kind::Ua, ParseUa},
        {"key", Kind::Key, ParseKey},
        {"ad", Kind::Ad, ParseAd},
    };
    for (const Entry& e : kCommands)
        if (e.word == word) {
            command.kind = e.kind;
            return e.parse(word, rest, command);
        }
    return "unknown command '" + Engine::Excerpt(word) + "'";
}

} // namespace

bool UiScript::Parse(std::string_view script, std::vector<UiScriptCommand>& commands, std::string& error)
{
    commands.clear();
    int number = 0;
    std::size_t start = 0;
    // `start` may equal the size, which reads the empty line after a final line break; the last
    // pass sets it to size + 1 and ends the loop.
    while (start <= script.size()) {
        const std::size_t end = std::min(script.find('\n', start), script.size());
        const std::string_view line = Trim(script.substr(start, end - start));
        start = end + 1;
        // Counted before blank lines and comments are skipped, so messages match the line numbers
        // of the script.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        // A fresh record for each line, since a parser sets only its own fields and leaves the
        // rest at their defaults.
        UiScriptCommand command;
        command.origin = "script line " + std::to_string(number);
        command.text = std::string(line);
        if (std::string why = ParseLine(line, command); !why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            // A failed script hands over no commands, not even those from the good lines before
            // the error.
            commands.clear();
            return false;
        }
        commands.push_back(std::move(command));
    }
    return true;
}

// Takes the name as it is: no trimming, unquoting or test for an empty name, unlike a `tap` line
// in a script.
UiScriptCommand UiScript::Tap(std::string name)
{
    UiScriptCommand command;
    command.kind = UiScriptCommand::Kind::Tap;
    command.origin = "--tap";
    // Must come before the move below, which gives up the contents of `name`.
    command.text = "tap " + name;
    command.argument = std::move(name);
    return command;
}

bool UiScript::Ua(std::string_view text, UiScriptCommand& command, std::string& error)
{
    // Clears whatever the caller's record held. On failure the record is left partly filled, so
    // use it only when the result is true.
    command = UiScriptCommand();
    command.kind = UiScriptCommand::Kind::Ua;
    command.origin = "--ua";
    command.text = "ua " + std::string(text);
    error = ParseUa("--ua", Trim(text), command);
    return error.empty();
}

} // namespace Brimrock::Headless
