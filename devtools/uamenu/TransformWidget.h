// The transform widget: the local position, rotation (Euler angles) and scale of an
// engine transform, edited through three inner vector widgets bound to the view's
// three vector views (not added to the host, so never saved on their own).
#pragma once

#include "devtools/uamenu/VectorWidgets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Toggle.h"


namespace Modules::UaMenu {

class TransformModel : public WidgetModel {
public:
    // With a bound view, after each of the three setters: onChange(), then onWidgetValueChanged.
    Action<> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    Engine::Transform* Transform() const { return transform.Get(); }
    // Stores the transform and takes its local position, rotation and scale through the setters.
    void SetTransform(Engine::Transform* value);
    // Each setter applies the value to the transform (when there is one) first, then
    // follows the setter rule, setting the matching inner vector widget of a bound view.
    const Engine::Vector3& LocalPosition() const { return localPosition; }
    void SetLocalPosition(const Engine::Vector3& v);
    const Engine::Vector3& LocalRotation() const { return localRotation; }
    void SetLocalRotation(const Engine::Vector3& v);
    const Engine::Vector3& LocalScale() const { return localScale; }
    void SetLocalScale(const Engine::Vector3& v);

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // "px,py,pz;rx,ry,rz;sx,sy,sz": position, then rotation, then scale; a part left out
    // or empty keeps its vector.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    Engine::Handle<Engine::Transform> transform;
    Engine::Vector3 localPosition;
    Engine::Vector3 localRotation;
    Engine::Vector3 localScale;
};

class TransformView : public WidgetView {
public:
    Engine::Handle<Vector3View> positionView;
    Engine::Handle<Vector3View> rotationView;
    Engine::Handle<Vector3View> scaleView;
    Engine::Handle<Engine::GameObject> editorObject;
    float initialHeight = 0.0f;
    float expandedHeight = 0.0f;
    // The template's toggle that opens and closes the editor.
    Engine::Handle<Engine::Toggle> editorToggle;

    BRIM_FIELDS_DERIVED(WidgetView, positionView, rotationView, scaleView, editorObject, initialHeight, expandedHeight,
                        editorToggle)

    void Init(const WidgetModelPtr& model) override;
    void SetPosition(const Engine::Vector3& v);
    void SetRotation(const Engine::Vector3& v);
    void SetScale(const Engine::Vector3& v);
    void SetEditorState(bool expanded);

private:
    std::shared_ptr<TransformModel> model_;
    std::shared_ptr<Vector3Model> positionModel;
    std::shared_ptr<Vector3Model> rotationModel;
    std::shared_ptr<Vector3Model> scaleModel;
};

} // namespace Modules::UaMenu
