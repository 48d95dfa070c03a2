// The host's values file, "ua_data.json".
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/DevContent.h"
#include "engine/core/Application.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/Debug.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace Modules::UaMenu {

std::string DevContent::GetUaDataPath()
{
    return Engine::Path::Combine(Engine::Application::PersistentDataPath(), UaDataFilename);
}

void DevContent::LoadUaData()
{
    // Cleared first, so each early return below leaves no values instead of those of an earlier
    // load.
    serializedData = Engine::Json::Value::object();
    const std::string path = GetUaDataPath();
    if (!Engine::File::Exists(path)) return;
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    // The limit is 16 * 1024 * 1024 = 16777216 bytes, and a file of exactly that size is still
    // read. A failed size query does not stop the load; the read below then decides.
    if (!sizeError && size > MaxUaDataBytes) {
        Engine::Debug::LogError("UA data is too large to read (" + std::to_string(size) + " bytes, at most " +
                                std::to_string(MaxUaDataBytes) + "): no widget values are restored");
        return;
    }
    const std::optional<std::string> text = Engine::File::TryReadAllText(path);
    if (!text) {
        Engine::Debug::LogError("UA data cannot be read from " + path + ": no widget values are restored");
        return;
    }
    // An empty file counts as having no saved values and is not reported as malformed.
    if (text->empty()) return;
    Engine::Json::Value parsed;
    std::string error;
    // Valid JSON of another shape, such as [1, 2], is refused too; with no parser error to show,
    // the message says "not a JSON object".
    if (!Engine::Json::Parse(*text, parsed, error) || !parsed.is_object()) {
        Engine::Debug::LogError("UA data is malformed: " + (error.empty() ? std::string("not a JSON object") : error));
        return;
    }
    // A version that differs or is not a string drops the file without a log entry, while a file
    // with no version member is accepted.
    const auto version = parsed.find(UaDataVersionKey);
    // Values written by another version of the application are dropped.
    if (version != parsed.end() && !(version->is_string() && version->get<std::string>() == Engine::Application::Version()))
        return;
    serializedData = std::move(parsed);
}

void DevContent::SaveUaData()
{
    Engine::Json::Value data = Engine::Json::Value::object();
    data[UaDataVersionKey] = Engine::Application::Version();
    // The file is rebuilt from the widgets present now, so values of widgets not currently added
    // are not carried over.
    for (const WidgetModelPtr& model : widgets)
        if (model->ShouldBeSerialized()) data[model->id] = model->SavedMembers();
    const std::string path = GetUaDataPath();
    try {
        Engine::File::WriteAllTextAtomic(path, Engine::Json::Dump(data, 2));
    } catch (const std::exception& e) {
        Engine::Debug::LogError("UA data could not be saved to " + path + " (the file keeps its old values): " + e.what());
    }
}

void DevContent::PopulateWidget(WidgetModel& model)
{
    if (!serializedData.is_object()) return;
    const auto member = serializedData.find(model.id);
    if (member == serializedData.end()) return;
    try {
        if (auto* schemes = dynamic_cast<ColorSchemeModel*>(&model)) {
            // A colour scheme model gets just its "ColorSchemes" member. If that is absent, or the
            // saved value is not an object, it gets a null value.
            const auto found = member->is_object() ? member->find("ColorSchemes") : member->end();
            schemes->PopulateData(found != member->end() ? *found : Engine::Json::Value());
        } else {
            model.PopulateMembers(*member);
        }
        // Reached only when no setter threw, so a model with partly fitting values is not told
        // that its data is complete.
        model.OnDataPopulated();
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning("[DevContent] The saved values of '" + model.id + "' do not fit: " + e.what());
    }
}

void DevContent::LoadData()
{
    LoadUaData();
    // Walks a copy, as Apply does, because restoring a value may run callbacks that change the
    // list.
    const std::vector<WidgetModelPtr> models = widgets;
    for (const WidgetModelPtr& model : models)
        if (model->ShouldBeSerialized()) PopulateWidget(*model);
}

} // namespace Modules::UaMenu
