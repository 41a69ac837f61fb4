/*
 * Gives the content tests one view of the generated tree, with environment variables deciding
 * where the tree, the generator and its inputs lie. A listing passes from readResource through
 * inflation to separate lines, and a sheet passes from readResource through parsePlist into nested
 * PlistValue objects, whose text plistNumbers can split into coordinates. Problems are reported
 * through return values: empty results, false or -1, so callers check these before using the data.
 */
#include "content/support/ContentFiles.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>

#include "engine/io/FileUtils.h"
#include "engine/io/Inflate.h"

extern char** environ;

namespace fs = std::filesystem;

namespace content_test {

namespace {
// An unset variable reads as an empty string, because a std::string must not be built from a null
// pointer.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Recurses through containers and stops at the first unknown element, which may leave out partly
// filled.
bool readValue(const pugi::xml_node& node, PlistValue& out) {
    std::string name = node.name();
    if (name == "dict") {
        out.kind = PlistValue::Kind::Dict;
        for (pugi::xml_node key = node.child("key"); key; key = key.next_sibling("key")) {
            // Keys and values alternate as siblings, so the value is the node right after its key;
            // a key with nothing behind it fails the parse.
            pugi::xml_node value = key.next_sibling();
            if (!value || !readValue(value, out.dict[key.text().get()])) return false;
        }
        return true;
    }
    if (name == "array") {
        out.kind = PlistValue::Kind::Array;
        for (pugi::xml_node item : node.children()) {
            out.array.emplace_back();
            if (!readValue(item, out.array.back())) return false;
        }
        return true;
    }
    out.text = node.text().get();
    if (name == "string") out.kind = PlistValue::Kind::String;
    else if (name == "integer") out.kind = PlistValue::Kind::Integer;
    else if (name == "real") out.kind = PlistValue::Kind::Real;
    else if (name == "true" || name == "false") out.kind = PlistValue::Kind::Bool, out.text = name;
    else return false;
    return true;
}
}  // namespace

std::string resourceDir() { return env("BLOCKGRIN_RESOURCE_DIR"); }

engine::ByteBuffer readResource(const std::string& path) {
    engine::ByteBuffer out;
    engine::FileUtils::readFile(resourceDir() + "/" + path, out);
    return out;
}

bool resourceExists(const std::string& path) { return fs::is_regular_file(resourceDir() + "/" + path); }

std::vector<std::string> listTree(const std::string& root) {
    std::vector<std::string> out;
    // With the error code, a root that cannot be opened yields the end iterator and so an empty
    // list instead of an exception.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).generic_string());
    // Directory iteration has no specified order; sorting makes two listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> resourceList() {
    engine::ByteBuffer packed = readResource("zebfiles.dat"), text;
    std::vector<std::string> out;
    if (packed.empty() || !engine::inflateMemory(packed.data(), packed.size(), text)) return out;
    std::string line;
    for (char c : text.toString()) {
        if (c == '\n') {
            if (!line.empty()) out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no newline after it.
    if (!line.empty()) out.push_back(line);
    return out;
}

const PlistValue* PlistValue::get(const std::string& key) const {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

double PlistValue::number() const { return std::strtod(text.c_str(), nullptr); }

bool parsePlist(const engine::ByteBuffer& bytes, PlistValue& root) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) return false;
    pugi::xml_node top = doc.child("plist").first_child();
    return top && readValue(top, root);
}

// Braces, commas and spaces only separate: "{{2,4},{30,50}}" gives 2, 4, 30, 50. Nesting is lost,
// so callers check the count.
std::vector<double> plistNumbers(const std::string& text) {
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            char* end = nullptr;
            out.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

std::string generatorPath() { return env("BLOCKGRIN_BINARY_DIR") + "/content/blockgrin-content"; }
std::string layoutPath() { return env("BLOCKGRIN_SOURCE_DIR") + "/content/layout.txt"; }
std::string fontsDir() {
    std::string dir = env("BLOCKGRIN_DEJAVU_DIR");
    return dir.empty() ? "/usr/share/fonts/truetype/dejavu" : dir;
}

int runProgram(const std::vector<std::string>& argv) {
    // These pointers borrow from argv's strings, which outlive the call; the list must end in a
    // null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument has to be a path to the program.
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace content_test
