// Assets loaded from the content: data records (ScriptableObject) and text files.
#pragma once

#include "engine/types/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Base of the data and settings records that live in content files.
class ScriptableObject : public Object {
public:
    // The asset's file name without folders and extension.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string ToString() const override { return name_; }

    // No fields of its own; derived records list theirs with BRIM_FIELDS.
    template <class V>
    void VisitFields(V&) {}

    // Called after the content reader filled the fields.
    virtual void OnAfterDeserialize() {}

private:
    std::string name_;
};

// A text file of the content (JSON maps, CSV, plain text).
class TextAsset final : public Object {
public:
    TextAsset() = default;
    TextAsset(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}

    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }
    std::vector<std::uint8_t> Bytes() const { return {text_.begin(), text_.end()}; }
    std::string ToString() const override { return text_; }

private:
    std::string name_;
    std::string text_;
};

} // namespace Engine
