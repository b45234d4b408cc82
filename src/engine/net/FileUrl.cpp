/*
 * Converts file addresses to local paths and back by scanning the text, without opening the file
 * named. An incoming address is checked for scheme, host and query, then percent-decoded byte by
 * byte, and only the decoded path is searched for ".." pieces. The first check that fails ends the
 * call with a reason. The other direction makes the path absolute and resolves its dot pieces
 * before escaping it. No state is kept between calls.
 */
#include "engine/net/FileUrl.h"

#include "engine/core/Hex.h"

#include <cctype>
#include <filesystem>

namespace Engine {

namespace {

// The prefix must be given in lower case, because only the text is lowered before comparing. The
// cast keeps bytes above 0x7f from reaching tolower as negative values, which is undefined.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> Refuse(std::string *why, std::string reason) {
    if (why != nullptr) {
        *why = std::move(reason);
    }
    return std::nullopt;
}

} // namespace

bool FileUrl::IsFileUrl(std::string_view url) {
    return StartsWithNoCase(url, "file:");
}

std::optional<std::string> FileUrl::ToLocalPath(std::string_view url, std::string *why) {
    if (!StartsWithNoCase(url, "file://")) {
        return Refuse(why, "not a file:// address");
    }
    std::string_view rest = url.substr(7);
    // Nine of the ten characters go, so the slash stays as the start of the path:
    // "localhost/a.ogg" leaves "/a.ogg".
    if (StartsWithNoCase(rest, "localhost/")) {
        rest.remove_prefix(9);
    }
    if (rest.empty() || rest.front() != '/') {
        return Refuse(why, "a file address must be file:/// followed by an absolute path");
    }
    if (rest.find_first_of("?#") != std::string_view::npos) {
        return Refuse(why, "a file address cannot have a query or fragment");
    }
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        auto c = static_cast<unsigned char>(rest[i]);
        if (c < 0x20 || c == 0x7f) {
            return Refuse(why, "a file address cannot hold control characters");
        }
        if (c != '%') {
            path += static_cast<char>(c);
            continue;
        }
        // The length test comes first: a trailing "%4" makes i + 2 equal to the size and is
        // refused before the missing digit is read.
        if (i + 2 >= rest.size() || HexDigitValue(rest[i + 1]) < 0 ||
            HexDigitValue(rest[i + 2]) < 0) {
            return Refuse(why, "bad percent escape in the file address");
        }
        auto decoded = static_cast<unsigned char>(HexDigitValue(rest[i + 1]) * 16 +
                                                  HexDigitValue(rest[i + 2]));
        // An escaped separator or control would make the path mean something else than it reads.
        if (decoded == '/' || decoded < 0x20 || decoded == 0x7f) {
            return Refuse(why, "the file address escapes a separator or control character");
        }
        path += static_cast<char>(decoded);
        i += 2;
    }
    // Plain paths only: no piece may climb out with "..".
    std::size_t start = 0;
    // Whole pieces are compared, so "/a/.." is refused while "/a..b" passes. Since the path is
    // already decoded, "%2e%2e" is caught too.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (std::string_view(path).substr(start, end - start) == "..") {
            return Refuse(why, "a file address cannot contain \"..\"");
        }
        start = end + 1;
    }
    if (path == "/") {
        return Refuse(why, "the file address names no file");
    }
    return path;
}

std::string FileUrl::FromLocalPath(std::string_view localPath) {
    // A relative path (a relative --assets folder) is taken from the working folder: an
    // address holds only absolute paths, and "file:///" + "assets/x" would name "/assets/x".
    std::string absolute(localPath);
    if (absolute.empty() || absolute.front() != '/') {
        std::error_code error;
        std::filesystem::path full =
            std::filesystem::absolute(std::filesystem::path(absolute), error);
        absolute = error ? "/" + absolute : full.lexically_normal().string();
    } else if (absolute.find("/.") != std::string::npos) {
        // Resolves dot pieces, so "/a/../b" becomes "/b". A name such as "/.cache" also comes
        // through here and stays as it is.
        absolute = std::filesystem::path(absolute).lexically_normal().string();
    }
    std::string url = "file://";
    for (char ch : absolute) {
        auto c = static_cast<unsigned char>(ch);
        bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += ch;
        } else {
            // Escaping goes byte by byte: a space becomes "%20", and a character of several UTF-8
            // bytes becomes several escapes.
            url += '%';
            AppendHexByte(url, c, true);
        }
    }
    return url;
}

} // namespace Engine
