#pragma once
// Property lists in XML (the sheet, particle and animation descriptions): dictionaries, arrays,
// strings, numbers and booleans. <date> and <data> are kept as their text.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class PlistValue;
using PlistDictionary = std::map<std::string, PlistValue>;
using PlistArray = std::vector<PlistValue>;

class PlistValue {
public:
    enum class Type { None, Dictionary, Array, String, Integer, Real, Boolean };

    PlistValue() = default;
    explicit PlistValue(PlistDictionary d);
    explicit PlistValue(PlistArray a);
    explicit PlistValue(std::string s) : type_(Type::String), text_(std::move(s)) {}
    explicit PlistValue(long long i) : type_(Type::Integer), number_(double(i)), integer_(i) {}
    // The integer part saturates (and is 0 for NaN): a conversion of a real out of range is undefined.
    explicit PlistValue(double d)
        : type_(Type::Real), number_(d),
          integer_(d < -9.2e18 ? -9223372036854775807LL - 1 : d > 9.2e18 ? 9223372036854775807LL : d == d ? (long long)d : 0) {}
    explicit PlistValue(bool b) : type_(Type::Boolean), number_(b ? 1 : 0), integer_(b ? 1 : 0) {}

    Type getType() const { return type_; }
    bool isNone() const { return type_ == Type::None; }
    bool isDictionary() const { return type_ == Type::Dictionary; }
    bool isArray() const { return type_ == Type::Array; }

    /// The dictionary (an empty one for other types).
    const PlistDictionary& asDictionary() const;
    /// The array (an empty one for other types).
    const PlistArray& asArray() const;
    /// Text: strings as they are, numbers in decimal, booleans "true"/"false", else "".
    std::string asString() const;
    /// Numbers: integers, reals, booleans (1/0) and strings that read as a number; else 0.
    double asDouble() const;
    float asFloat() const { return float(asDouble()); }
    int asInt() const;
    /// Booleans; numbers are true when not zero; strings "true"/"yes"/"1"; else false.
    bool asBool() const;

    /// The entry under `key` of a dictionary, or null (also for other types).
    const PlistValue* find(const std::string& key) const;
    /// The entry under `key`, or a None value.
    const PlistValue& operator[](const std::string& key) const;

private:
    Type type_ = Type::None;
    std::string text_;
    double number_ = 0;
    long long integer_ = 0;
    std::shared_ptr<PlistDictionary> dictionary_;
    std::shared_ptr<PlistArray> array_;
};

class PlistReader {
public:
    /// Parses XML property-list text; the top value (usually a dictionary). False with a reason
    /// in `error` when the text is not XML or not a property list.
    static bool parse(std::string_view xml, PlistValue& out, std::string* error = nullptr);
    /// Reads a file found through FileUtils. A None value (one report line) when it is missing or
    /// cannot be parsed.
    static PlistValue readFile(const std::string& name);
    /// The top dictionary of a file; empty (reported) when the file is missing, damaged or its top
    /// value is no dictionary.
    static PlistDictionary readDictionary(const std::string& name);
};

/// The text forms of geometry used by sheets: "{x,y}" for a point, "{w,h}" for a size and
/// "{{x,y},{w,h}}" for a rectangle. Malformed text gives zeros.
Vec2 pointFromString(std::string_view text);
Size sizeFromString(std::string_view text);
Rect rectFromString(std::string_view text);

}  // namespace engine
