// Turning file:/// addresses into local paths and back, refusing anything but plain paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class FileUrl final {
public:
    // Whether the address starts with the file scheme (in any letter case).
    static bool IsFileUrl(std::string_view url);
    // "file:///abs/path%20with%20space.ogg" -> "/abs/path with space.ogg". Refused (nothing,
    // with the reason in *why): another host than none or "localhost", a query or fragment,
    // a bad percent escape, an encoded NUL or "/", a ".." piece, an empty path.
    static std::optional<std::string> ToLocalPath(std::string_view url, std::string *why = nullptr);
    // The file:/// address of a local path, escaping what an address cannot hold. A relative
    // path is made absolute from the working folder, and "." and ".." pieces are resolved
    // (an address with ".." is refused).
    static std::string FromLocalPath(std::string_view localPath);
};

} // namespace Engine
