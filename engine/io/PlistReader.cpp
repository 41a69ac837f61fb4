/*
 * Turns XML property lists into trees of PlistValue and reads points, sizes and rectangles from
 * their "{a,b}" text form. PlistReader::readFile finds and loads the file, parse checks the XML
 * and its plist element, and convert builds the tree by calling itself for nested values. Parse
 * errors travel back up as text and are logged in readFile. The accessors of PlistValue do not
 * fail: a value of the wrong type yields zero, false, an empty string or a shared empty container.
 */
#include "engine/io/PlistReader.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/io/FileUtils.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

// The accessors return references, so these stand in when there is no dictionary, array or entry
// to refer to.
const PlistDictionary emptyDictionary;
const PlistArray emptyArray;
const PlistValue noneValue;

/// Nesting deeper than this is refused, so hostile files cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Reads the number at the start of the text and ignores what follows, so "12px" gives 12.
// Infinity, NaN and overflow such as "1e999" count as read but give 0; text with no number returns
// false and leaves the output alone.
bool readNumber(const char* text, double& out) {
    if (!text) return false;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (end == text) return false;
    out = std::isfinite(v) ? v : 0;
    return true;
}

// Builds the value for one element, going one level deeper for each dict or array. The output is
// assigned just before a successful return, so a failure anywhere below leaves it untouched and
// passes the error up unchanged.
bool convert(const pugi::xml_node& node, PlistValue& out, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = "nesting too deep";
        return false;
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        PlistDictionary dict;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            // Comments and stray text between the elements are passed over, here and in the search
            // for the value.
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") != 0) {
                error = std::string("a <dict> entry <") + child.name() + "> has no <key>";
                return false;
            }
            std::string key = child.child_value();
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
            if (!valueNode) {
                error = "key \"" + key + "\" has no value";
                return false;
            }
            PlistValue value;
            if (!convert(valueNode, value, depth + 1, error)) return false;
            dict.emplace(std::move(key), std::move(value));  // the first of duplicate keys wins
            // Jumps to the value just read, so the loop's own step lands on the next key instead
            // of taking the value for one.
            child = valueNode;
        }
        out = PlistValue(std::move(dict));
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        PlistArray array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            PlistValue value;
            if (!convert(child, value, depth + 1, error)) return false;
            array.push_back(std::move(value));
        }
        out = PlistValue(std::move(array));
        return true;
    }
    // Dates and data stay as the text in the file; data is not decoded from base64.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
        out = PlistValue(std::string(node.child_value()));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        double v = 0;
        if (!readNumber(node.child_value(), v)) {
            error = std::string("<integer> \"") + node.child_value() + "\" is no number";
            return false;
        }
        // Casting a double outside the range of long long is undefined, so it is first held within
        // 9.2e18, just under the limit of about 9.22e18. A fraction is cut off: "1.9" becomes 1.
        if (v > 9.2e18) v = 9.2e18;
        if (v < -9.2e18) v = -9.2e18;
        out = PlistValue((long long)v);
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        double v = 0;
        if (!readNumber(node.child_value(), v)) {
            error = std::string("<real> \"") + node.child_value() + "\" is no number";
            return false;
        }
        out = PlistValue(v);
        return true;
    }
    if (std::strcmp(name, "true") == 0) {
        out = PlistValue(true);
        return true;
    }
    if (std::strcmp(name, "false") == 0) {
        out = PlistValue(false);
        return true;
    }
    error = std::string("unknown element <") + name + ">";
    return false;
}

/// Parses "{a,b}" at `text`, leaving `text` after the closing brace.
bool readPair(std::string_view& text, float& a, float& b) {
    auto skip = [&] { while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1); };
    auto number = [&](float& v) {
        skip();
        // strtod needs a terminated string, which a string_view does not promise, so up to 64
        // characters are copied. The distance strtod moved in the copy then tells how far to
        // advance the original text.
        std::string buffer(text.substr(0, std::min<std::size_t>(text.size(), 64)));
        char* end = nullptr;
        double d = std::strtod(buffer.c_str(), &end);
        if (end == buffer.c_str()) return false;
        v = std::isfinite(d) ? float(d) : 0;
        text.remove_prefix(std::size_t(end - buffer.c_str()));
        skip();
        return true;
    };
    skip();
    if (text.empty() || text.front() != '{') return false;
    text.remove_prefix(1);
    if (!number(a) || text.empty() || text.front() != ',') return false;
    text.remove_prefix(1);
    if (!number(b) || text.empty() || text.front() != '}') return false;
    text.remove_prefix(1);
    // Blanks after the brace are consumed, so callers can test directly for the end of the text or
    // for the next ',' or '}'.
    skip();
    return true;
}

}  // namespace

PlistValue::PlistValue(PlistDictionary d)
    : type_(Type::Dictionary), dictionary_(std::make_shared<PlistDictionary>(std::move(d))) {}

PlistValue::PlistValue(PlistArray a) : type_(Type::Array), array_(std::make_shared<PlistArray>(std::move(a))) {}

const PlistDictionary& PlistValue::asDictionary() const {
    return type_ == Type::Dictionary ? *dictionary_ : emptyDictionary;
}

const PlistArray& PlistValue::asArray() const { return type_ == Type::Array ? *array_ : emptyArray; }

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::String: return text_;
        case Type::Integer: return std::to_string(integer_);
        case Type::Real: {
            char buffer[64];
            // 17 significant digits are enough to read the same double back, at the price of 0.1
            // printing as 0.10000000000000001.
            std::snprintf(buffer, sizeof buffer, "%.17g", number_);
            return buffer;
        }
        case Type::Boolean: return integer_ ? "true" : "false";
        default: return {};
    }
}

double PlistValue::asDouble() const {
    switch (type_) {
        case Type::Integer:
        case Type::Real:
        // Integers and booleans are read from number_ here but from integer_ in asString and
        // asInt, so whatever builds such a value must fill both fields.
        case Type::Boolean: return number_;
        case Type::String: {
            double v = 0;
            return readNumber(text_.c_str(), v) ? v : 0;
        }
        default: return 0;
    }
}

// Holds the result within the range of int instead of wrapping: 3000000000 gives 2147483647. Reals
// and strings go through asDouble and lose their fraction, so "12.9" gives 12.
int PlistValue::asInt() const {
    if (type_ == Type::Integer || type_ == Type::Boolean) {
        if (integer_ > 2147483647LL) return 2147483647;
        // The lowest int is written as a subtraction because 2147483648 does not fit an int before
        // the minus sign is applied.
        if (integer_ < -2147483647LL - 1) return -2147483647 - 1;
        return int(integer_);
    }
    double v = asDouble();
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483647 - 1;
    return int(v);
}

bool PlistValue::asBool() const {
    switch (type_) {
        case Type::Boolean:
        case Type::Integer:
        case Type::Real: return number_ != 0;
        // Strings must match exactly: "True" and "2" are false, although the integer 2 is true.
        case Type::String: return text_ == "true" || text_ == "yes" || text_ == "YES" || text_ == "1";
        default: return false;
    }
}

// The pointer leads into the dictionary itself, so it must not be used after that dictionary is
// gone.
const PlistValue* PlistValue::find(const std::string& key) const {
    if (type_ != Type::Dictionary) return nullptr;
    auto it = dictionary_->find(key);
    return it == dictionary_->end() ? nullptr : &it->second;
}

// A missing key gives the shared none value, on which the operator can be used again, so a chain
// such as v["a"]["b"] needs no check in between.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    const PlistValue* v = find(key);
    return v ? *v : noneValue;
}

// Reads the first element inside the plist. Bad XML or a missing plist element leaves the output
// as it was, while an empty plist or a failed conversion resets it to none. The error pointer may
// be null.
bool PlistReader::parse(std::string_view xml, PlistValue& out, std::string* error) {
    std::string reason;
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!result) {
        if (error) *error = std::string("not XML: ") + result.description();
        return false;
    }
    pugi::xml_node root = doc.child("plist");
    if (!root) {
        if (error) *error = "no <plist> element";
        return false;
    }
    pugi::xml_node top = root.first_child();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        out = PlistValue();
        if (error) *error = "the <plist> is empty";
        return false;
    }
    if (!convert(top, out, 0, reason)) {
        if (error) *error = reason;
        out = PlistValue();
        return false;
    }
    return true;
}

PlistValue PlistReader::readFile(const std::string& name) {
    // The name is resolved first so that a missing file gets its own log line. The path found is
    // absolute, so the read below does not search the roots again.
    std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
        logLine("PlistReader: \"%s\" not found", name.c_str());
        return {};
    }
    std::string text = FileUtils::instance().getStringFromFile(path);
    PlistValue value;
    std::string error;
    if (!parse(text, value, &error)) {
        logLine("PlistReader: \"%s\" is not a property list (%s)", name.c_str(), error.c_str());
        return {};
    }
    return value;
}

PlistDictionary PlistReader::readDictionary(const std::string& name) {
    PlistValue value = readFile(name);
    // A none value means readFile has already logged the reason, since a successful parse never
    // yields none.
    if (value.isNone()) return {};
    if (!value.isDictionary()) {
        logLine("PlistReader: \"%s\" holds no dictionary", name.c_str());
        return {};
    }
    return value.asDictionary();
}

// The whole text must be one pair: "{10,20}" gives (10, 20), while "{10,20}x" gives the default
// point. Callers get no sign that the text was malformed.
Vec2 pointFromString(std::string_view text) {
    float a = 0, b = 0;
    if (!readPair(text, a, b) || !text.empty()) return {};
    return {a, b};
}

Size sizeFromString(std::string_view text) {
    Vec2 p = pointFromString(text);
    return {p.x, p.y};
}

// For "{{2,4},{30,40}}" the outer brace is removed, the first pair gives the origin 2, 4, the
// comma is checked and the second pair gives the size 30 x 40. A missing outer brace or anything
// after it gives the default rectangle.
Rect rectFromString(std::string_view text) {
    auto skip = [&] { while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1); };
    skip();
    if (text.empty() || text.front() != '{') return {};
    text.remove_prefix(1);
    float x = 0, y = 0, w = 0, h = 0;
    if (!readPair(text, x, y) || text.empty() || text.front() != ',') return {};
    text.remove_prefix(1);
    if (!readPair(text, w, h) || text.empty() || text.front() != '}') return {};
    text.remove_prefix(1);
    skip();
    if (!text.empty()) return {};
    return {x, y, w, h};
}

}  // namespace engine
