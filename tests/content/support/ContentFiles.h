#pragma once
// Helpers for the tests of the generated resource tree: where it is, what it lists, and a small
// property-list reader.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ByteBuffer.h"

namespace content_test {

/// The generated tree ($BLOCKGRIN_RESOURCE_DIR), without a trailing '/'.
std::string resourceDir();
/// A file of the tree; empty when missing.
engine::ByteBuffer readResource(const std::string& path);
bool resourceExists(const std::string& path);
/// Every file below a folder, as sorted paths relative to it.
std::vector<std::string> listTree(const std::string& root);
/// The lines of "zebfiles.dat", inflated, in file order; empty lines skipped.
std::vector<std::string> resourceList();

/// A property-list value: a dictionary, an array, or a scalar kept as text.
struct PlistValue {
    enum class Kind { Dict, Array, String, Integer, Real, Bool } kind = Kind::String;
    std::string text;
    std::map<std::string, PlistValue> dict;
    std::vector<PlistValue> array;
    const PlistValue* get(const std::string& key) const;
    double number() const;
};
/// Parses a plist; false when it is not one.
bool parsePlist(const engine::ByteBuffer& bytes, PlistValue& root);

/// Numbers in the "{{a,b},{c,d}}" and "{a,b}" string forms of sheets.
std::vector<double> plistNumbers(const std::string& text);

/// The generator program and its inputs (from the test environment).
std::string generatorPath();
std::string layoutPath();
std::string fontsDir();
/// Runs a program with arguments (no shell); returns its exit status, -1 when it cannot run.
int runProgram(const std::vector<std::string>& argv);

}  // namespace content_test
