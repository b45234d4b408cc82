// Compact JSON text building for the generated files (keys in the order they are added).
#pragma once

#include <string>
#include <vector>

namespace Marrowbeat::Content {

class JsonText final {
public:
    JsonText &BeginObject();
    JsonText &EndObject();
    JsonText &BeginArray();
    JsonText &EndArray();
    JsonText &Key(const std::string &key);
    JsonText &String(const std::string &value);
    JsonText &Int(long long value);
    JsonText &Number(double value);
    // Writes the text as it stands (an exact decimal made by the caller).
    JsonText &Raw(const std::string &text);
    JsonText &Bool(bool value);
    JsonText &Null();
    JsonText &StringArray(const std::vector<std::string> &values);
    JsonText &Vec2(double x, double y);

    const std::string &str() const { return text_; }

    static std::string Escape(const std::string &value);
    // Shortest text that reads back as the same double, without exponent for usual sizes.
    static std::string FormatNumber(double value);

private:
    void Separator();

    std::string text_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

} // namespace Marrowbeat::Content
