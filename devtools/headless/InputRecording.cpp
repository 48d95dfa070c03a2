/*
 * Turns a list of touches into JSON text, back again, and into a script the engine can play.
 * FromJson walks the entries in order while tracking the last frame and which fingers are down,
 * and gives up at the first broken rule, so a caller never receives part of a recording. Save and
 * Load only add file access around ToJson and FromJson. Add itself checks nothing: the rules are
 * enforced when text is read, not when touches are recorded.
 */
#include "devtools/headless/InputRecording.h"

#include "engine/io/File.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <exception>

namespace Brimrock::Headless {

namespace {

using Json = nlohmann::ordered_json;

const char* PhaseName(RecordedTouch::Phase phase)
{
    switch (phase) {
    case RecordedTouch::Phase::Begin: return "begin";
    case RecordedTouch::Phase::Move: return "move";
    case RecordedTouch::Phase::End: return "end";
    }
    return "end";
}

// Screen positions far beyond any screen are a broken file, not a touch.
constexpr double MaxCoordinate = 1.0e6;

} // namespace

std::string InputRecording::ToJson() const
{
    // One touch a line, so a recording reads (and compares) as a list.
    std::string text = "{\"version\": " + std::to_string(Version) + ", \"touches\": [";
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        const RecordedTouch& t = touches_[i];
        // The ordered JSON type keeps the keys in the order written here, so equal recordings give
        // equal text.
        Json entry = {{"frame", t.frame}, {"phase", PhaseName(t.phase)}, {"finger", t.finger}};
        if (t.phase != RecordedTouch::Phase::End) {
            entry["x"] = t.position.x;
            entry["y"] = t.position.y;
        }
        // The comma goes before each entry but the first, which leaves none after the last.
        text += (i ? ",\n  " : "\n  ") + entry.dump();
    }
    text += touches_.empty() ? "]}\n" : "\n]}\n";
    return text;
}

std::optional<InputRecording> InputRecording::FromJson(const std::string& text, std::string& error)
{
    Json root;
    try {
        root = Json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("not JSON: ") + e.what();
        return std::nullopt;
    }
    // The type is tested before the value is read, since reading a number from another JSON type
    // would throw outside the try block.
    if (!root.is_object() || !root.contains("version") || !root["version"].is_number_integer() ||
        root["version"].get<long long>() != Version) {
        error = "not a touch recording of version " + std::to_string(Version);
        return std::nullopt;
    }
    if (!root.contains("touches") || !root["touches"].is_array()) {
        error = "no \"touches\" list";
        return std::nullopt;
    }
    InputRecording recording;
    // One flag for each finger 0 to MaxFinger, all up at the start. The range check on "finger"
    // below keeps the index inside the array.
    std::array<bool, MaxFinger + 1> down{};
    int lastFrame = 0;
    int number = 0;
    for (const Json& entry : root["touches"]) {
        ++number;
        const std::string where = "touch " + std::to_string(number) + ": ";
        if (!entry.is_object()) {
            error = where + "not an object";
            return std::nullopt;
        }
        RecordedTouch touch;
        // Compared as long long before the cast, so a number too large for int is refused instead
        // of wrapping into a valid frame.
        if (!entry.contains("frame") || !entry["frame"].is_number_integer() || entry["frame"].get<long long>() < 0 ||
            entry["frame"].get<long long>() > 1000000000LL) {
            error = where + "\"frame\" must be a whole number from 0";
            return std::nullopt;
        }
        touch.frame = static_cast<int>(entry["frame"].get<long long>());
        // Equal frames are allowed, so several touches can share one: 3, 3, 5 passes and 3, 2 is
        // refused.
        if (touch.frame < lastFrame) {
            error = where + "frames must not go back";
            return std::nullopt;
        }
        lastFrame = touch.frame;
        if (!entry.contains("finger") || !entry["finger"].is_number_integer() || entry["finger"].get<long long>() < 0 ||
            entry["finger"].get<long long>() > MaxFinger) {
            error = where + "\"finger\" must be 0 .. " + std::to_string(MaxFinger);
            return std::nullopt;
        }
        touch.finger = static_cast<int>(entry["finger"].get<long long>());
        // A missing phase or one that is not a string ends in the same refusal as an unknown word.
        const std::string phase = entry.contains("phase") && entry["phase"].is_string() ? entry["phase"].get<std::string>() : "";
        if (phase == "begin")
            touch.phase = RecordedTouch::Phase::Begin;
        else if (phase == "move")
            touch.phase = RecordedTouch::Phase::Move;
        else if (phase == "end")
            touch.phase = RecordedTouch::Phase::End;
        else {
            error = where + "\"phase\" must be begin, move or end";
            return std::nullopt;
        }
        // A reference into the array, so the update after the two checks carries over to the next
        // entries.
        bool& isDown = down[static_cast<std::size_t>(touch.finger)];
        if (touch.phase == RecordedTouch::Phase::Begin && isDown) {
            error = where + "finger " + std::to_string(touch.finger) + " is already down";
            return std::nullopt;
        }
        if (touch.phase != RecordedTouch::Phase::Begin && !isDown) {
            error = where + "finger " + std::to_string(touch.finger) + " is not down";
            return std::nullopt;
        }
        // A begin or a move leaves the finger down and an end frees it for another begin. A finger
        // still down after the last entry is accepted.
        isDown = touch.phase != RecordedTouch::Phase::End;
        if (touch.phase != RecordedTouch::Phase::End) {
            // An end carries no position, so x and y are neither required nor looked at for it.
            for (const char* axis : {"x", "y"}) {
                if (!entry.contains(axis) || !entry[axis].is_number() || !std::isfinite(entry[axis].get<double>()) ||
                    std::fabs(entry[axis].get<double>()) > MaxCoordinate) {
                    error = where + "\"" + axis + "\" must be a screen position in pixels";
                    return std::nullopt;
                }
            }
            touch.position = {entry["x"].get<float>(), entry["y"].get<float>()};
        }
        recording.Add(touch);
    }
    return recording;
}

// A failed write arrives as an exception and is turned into false with its text in error.
bool InputRecording::Save(const std::string& path, std::string& error) const
{
    try {
        Engine::File::WriteAllTextAtomic(path, ToJson());
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

std::optional<InputRecording> InputRecording::Load(const std::string& path, std::string& error)
{
    std::optional<std::string> text = Engine::File::TryReadAllText(path);
    if (!text) {
        error = "cannot be read";
        return std::nullopt;
    }
    // A file that can be read but breaks a rule keeps the reason FromJson gave.
    return FromJson(*text, error);
}

Engine::InputScript InputRecording::ToScript() const
{
    Engine::InputScript script;
    for (const RecordedTouch& t : touches_) {
        // At sets the frame for the touch call that follows, so it has to come first; touches of
        // one frame keep their recorded order.
        script.At(t.frame);
        switch (t.phase) {
        case RecordedTouch::Phase::Begin: script.TouchBegin(t.finger, t.position); break;
        case RecordedTouch::Phase::Move: script.TouchMove(t.finger, t.position); break;
        case RecordedTouch::Phase::End: script.TouchEnd(t.finger); break;
        }
    }
    return script;
}

} // namespace Brimrock::Headless
