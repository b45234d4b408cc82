// A prefab: a named builder that fills an object tree each time it is instantiated.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace Engine {

class GameObject;

class Template final {
public:
    Template() = default;
    Template(std::string templateName, std::function<void(GameObject &)> builder)
        : name(std::move(templateName)), build(std::move(builder)) {}

    // The root object of each instance gets this name.
    std::string name;
    // Receives the fresh root object; adds components and children to it.
    std::function<void(GameObject &)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};

} // namespace Engine
