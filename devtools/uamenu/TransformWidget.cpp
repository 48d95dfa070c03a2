/*
 * Keeps three vectors in step between a model, an engine transform and three inner vector editors.
 * A change made through the model is stored, written to the transform, passed to the view's inner
 * model and then announced. An edit in an inner widget comes in from the other side: its onChange
 * calls the model's setter, which takes the same steps. The loop ends because a setter stores its
 * value before passing it on and ignores one equal to what it holds. Init has to run before the
 * view can pass values on, since it creates the inner models.
 */
#include "devtools/uamenu/TransformWidget.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Toggle.h"

using Modules::UaMenu::TransformModel;
using Modules::UaMenu::TransformView;
BRIM_TYPE(TransformModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(TransformView, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

using Corvel::MemberJson::String;

// One table serves both saving and loading, so the member names stay the same both ways. Loading
// goes through the setters and therefore also moves a transform that is set; the transform itself
// is not a saved member.
const Corvel::MemberTable<TransformModel>& Members()
{
    static const auto table =
        Corvel::MemberTable<TransformModel>()
            .Add("Label", [](const TransformModel& m) { return Internal::Json(m.Label()); },
                 [](TransformModel& m, const Internal::Json& v) { m.SetLabel(String(v, "Label")); })
            .Add("LocalPosition", [](const TransformModel& m) { return Internal::VectorToJson(m.LocalPosition()); },
                 [](TransformModel& m, const Internal::Json& v) {
                     m.SetLocalPosition(Internal::Vector3FromJson(v, "LocalPosition"));
                 })
            .Add("LocalRotation", [](const TransformModel& m) { return Internal::VectorToJson(m.LocalRotation()); },
                 [](TransformModel& m, const Internal::Json& v) {
                     m.SetLocalRotation(Internal::Vector3FromJson(v, "LocalRotation"));
                 })
            .Add("LocalScale", [](const TransformModel& m) { return Internal::VectorToJson(m.LocalScale()); },
                 [](TransformModel& m, const Internal::Json& v) {
                     m.SetLocalScale(Internal::Vector3FromJson(v, "LocalScale"));
                 });
    return table;
}

} // namespace

void TransformModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<TransformView>()) view->ShowLabel(label);
}

void TransformModel::SetTransform(Engine::Transform* value)
{
    // Stored before the setters run, because they write to the stored transform; otherwise they
    // would move the previous one. Null clears the handle and leaves the three vectors as they
    // were.
    transform = Engine::Handle<Engine::Transform>(value);
    if (!value) return;
    // Read all three first: each setter writes its part back to the transform.
    const Engine::Vector3 position = value->LocalPosition();
    const Engine::Vector3 rotation = value->LocalEulerAngles();
    const Engine::Vector3 scale = value->LocalScale();
    SetLocalPosition(position);
    SetLocalRotation(rotation);
    SetLocalScale(scale);
}

void TransformModel::SetLocalPosition(const Engine::Vector3& v)
{
    // Compares with the stored vector, not with the transform's present position.
    if (v == localPosition) return;
    localPosition = v;
    if (Engine::Transform* target = transform.Get()) target->SetLocalPosition(v);
    auto* view = BoundView<TransformView>();
    if (!view) return;
    view->SetPosition(v);
    onChange.Invoke();
    onWidgetValueChanged.Invoke();
}

void TransformModel::SetLocalRotation(const Engine::Vector3& v)
{
    // The angles are compared as numbers: (0, -90, 0) and (0, 270, 0) are the same orientation but
    // count as a change.
    if (v == localRotation) return;
    localRotation = v;
    if (Engine::Transform* target = transform.Get()) target->SetLocalEulerAngles(v);
    auto* view = BoundView<TransformView>();
    if (!view) return;
    view->SetRotation(v);
    onChange.Invoke();
    onWidgetValueChanged.Invoke();
}

void TransformModel::SetLocalScale(const Engine::Vector3& v)
{
    if (v == localScale) return;
    localScale = v;
    if (Engine::Transform* target = transform.Get()) target->SetLocalScale(v);
    auto* view = BoundView<TransformView>();
    if (!view) return;
    view->SetScale(v);
    onChange.Invoke();
    onWidgetValueChanged.Invoke();
}

Engine::Json::Value TransformModel::SavedMembers() const { return Members().ToJson(*this); }
void TransformModel::PopulateMembers(const Engine::Json::Value& members) { Members().Populate(members, *this); }

ApplyResult TransformModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    if (!given) return ApplyResult::DoesNotFit;
    // Every part is read before any is set, so a bad part changes nothing.
    std::optional<Engine::Vector3> parts[3];
    // For 1,2,3;;2,2,2 the first pass reads the position, the second finds an empty part and skips
    // it, and the third reads the scale and leaves rest empty.
    std::string_view rest = *given;
    for (int i = 0; i < 3 && !rest.empty(); ++i) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view part = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        if (part.empty()) continue;
        const auto numbers = Internal::ParseNumbers(part, 3);
        if (!numbers) return ApplyResult::DoesNotFit;
        parts[i] = Engine::Vector3((*numbers)[0], (*numbers)[1], (*numbers)[2]);
    }
    // Text left after three parts is a fourth part and is refused, while a single closing
    // semicolon after the third leaves nothing over. Input of semicolons alone fills no part and
    // is refused too.
    if (!rest.empty() || (!parts[0] && !parts[1] && !parts[2])) return ApplyResult::DoesNotFit;
    if (parts[0]) SetLocalPosition(*parts[0]);
    if (parts[1]) SetLocalRotation(*parts[1]);
    if (parts[2]) SetLocalScale(*parts[2]);
    return ApplyResult::Applied;
}

void TransformView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<TransformModel>(model);
    if (!own) return;
    model_ = own;
    ShowLabel(own->Label());
    // The references let the loop below fill the view's own model members and reach its three
    // views, while the member pointers select the matching accessor pair.
    struct Part {
        std::shared_ptr<Vector3Model>& model;
        Engine::Handle<Vector3View>& view;
        const char* label;
        Engine::Vector3 value;
        Engine::Vector3 defaultValue;
        void (TransformModel::*set)(const Engine::Vector3&);
        const Engine::Vector3& (TransformModel::*get)() const;
    };
    Part parts[] = {
        {positionModel, positionView, "Локальная позиция", own->LocalPosition(), {}, &TransformModel::SetLocalPosition,
         &TransformModel::LocalPosition},
        {rotationModel, rotationView, "Локальный поворот", own->LocalRotation(), {}, &TransformModel::SetLocalRotation,
         &TransformModel::LocalRotation},
        {scaleModel, scaleView, "Локальный масштаб", own->LocalScale(), Engine::Vector3(1.0f, 1.0f, 1.0f),
         &TransformModel::SetLocalScale, &TransformModel::LocalScale},
    };
    for (Part& part : parts) {
        part.model = std::make_shared<Vector3Model>();
        part.model->SetLabel(part.label);
        // Set before onChange is assigned, so these starting values are not sent back to the
        // transform model.
        part.model->SetValue(part.value);
        part.model->SetDefaultValue(part.defaultValue);
        // Copied out because the callback outlives the local array that part refers to.
        auto set = part.set;
        auto get = part.get;
        part.model->onChange = [this, set, get](const Engine::Vector3& v) {
            if (model_ && v != ((*model_).*get)()) ((*model_).*set)(v);
        };
        Vector3View* inner = part.view.Get();
        // A missing view leaves its inner model in place, so values still reach that model but no
        // widget shows them.
        if (!inner) continue;
        part.model->widgetInstance = Engine::Handle<WidgetView>(inner);
        inner->Init(part.model);
    }
    if (Engine::Toggle* toggle = editorToggle.Get())
        toggle->onValueChanged.AddListener([this](bool expanded) { SetEditorState(expanded); });
}

void TransformView::SetPosition(const Engine::Vector3& v)
{
    if (positionModel) positionModel->SetValue(v);
}

void TransformView::SetRotation(const Engine::Vector3& v)
{
    if (rotationModel) rotationModel->SetValue(v);
}

void TransformView::SetScale(const Engine::Vector3& v)
{
    if (scaleModel) scaleModel->SetValue(v);
}

void TransformView::SetEditorState(bool expanded)
{
    if (Engine::GameObject* editor = editorObject.Get()) editor->SetActive(expanded);
    // The layout element is optional; without one the editor still opens and closes, but no
    // minimum height is changed.
    if (auto* layout = GetGameObject()->GetComponent<Engine::LayoutElement>())
        layout->minHeight = expanded ? expandedHeight : initialHeight;
}

} // namespace Modules::UaMenu
