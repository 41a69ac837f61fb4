/*
 * Holds the options, environment variables and checks a program declares, reads a command line
 * against them and builds the usage text from the same entries. Groups are declared first, then
 * the options and variables that name them; a mistake there ends the program. Parsing looks up
 * each argument by its exact name and hands the value to the stored reader, which puts the result
 * where the declaring code wants it. A wrong command line gives false and a message, which
 * readCommandLine turns into printed text and an exit status.
 */
#include "engine/host/OptionTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// A table that names an option twice or a group it lacks is a mistake in the program itself.
[[noreturn]] void wrongTable(const std::string& what) {
    std::fprintf(stderr, "option table: %s\n", what.c_str());
    std::abort();
}

// `text` in lines of at most `width` columns (a longer word stands alone), each after `indent`
// spaces but the first, which starts where the caller left off.
std::string wrapped(const std::string& text, std::size_t indent, std::size_t width) {
    // The sizes are unsigned, so an indent above the width would wrap round to a huge room without
    // the test. Width 80 with indent 20 leaves 60; width 30 with indent 20 gets the floor of 20,
    // and lines run past the width.
    const std::size_t room = width > indent + 20 ? width - indent : 20;
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the space before the word: with room 60, a line of 50 takes a word of 9 but not
        // one of 10.
        if (!line.empty() && line.size() + 1 + word.size() > room) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end;
    }
    return out + line + "\n";
}

// One entry of the usage text: "  NAME" padded to `column`, then the wrapped help (on the next
// line when the name reaches the column).
std::string entry(const std::string& name, const std::string& help, std::size_t column, std::size_t width) {
    std::string out = "  " + name;
    // Keeps two spaces or more before the help and the subtraction below from going under zero. At
    // column 20, "--help" fills 8 with its indent and gets 12 spaces; "--screenshot N:FILE" fills
    // 21, so its help moves down.
    if (out.size() + 2 > column) out += "\n" + std::string(column, ' ');
    else out += std::string(column - out.size(), ' ');
    return out + wrapped(help, column, width);
}

std::string shownName(const OptionTable::Option& option) {
    return option.argument.empty() ? option.name : option.name + " " + option.argument;
}

}  // namespace

OptionTable::OptionTable(std::string program) : program_(std::move(program)) {}

bool OptionTable::hasGroup(const std::string& id) const {
    return std::any_of(groups_.begin(), groups_.end(), [&](const Group& g) { return g.id == id; });
}

void OptionTable::addGroup(std::string id, std::string title) {
    if (hasGroup(id)) wrongTable("the group \"" + id + "\" is added twice");
    groups_.push_back({std::move(id), std::move(title)});
}

void OptionTable::addOption(const std::string& group, std::string name, std::string argument, std::string help,
                            Reader read) {
    if (!hasGroup(group)) wrongTable("\"" + name + "\" names the group \"" + group + "\", which is not in the table");
    if (find(name)) wrongTable("\"" + name + "\" is declared twice");
    options_.push_back({group, std::move(name), std::move(argument), std::move(help), std::move(read)});
}

void OptionTable::addSwitch(const std::string& group, std::string name, std::string help, std::function<void()> set) {
    // The empty argument marks a switch: parse then takes no value from the command line and
    // passes null, which this reader ignores.
    addOption(group, std::move(name), "", std::move(help), [set = std::move(set)](const char*, std::string&) {
        set();
        return true;
    });
}

void OptionTable::addText(const std::string& group, std::string name, std::string argument, std::string help,
                          std::string& into, std::string wanted) {
    // Built before name is moved away in the next call. The reader keeps a copy of this text but
    // only a reference to into, which must therefore still exist when the table parses.
    const std::string refusal = name + " wants " + wanted;
    addOption(group, std::move(name), std::move(argument), std::move(help),
              [&into, refusal](const char* value, std::string& error) {
                  if (!*value) {
                      error = refusal;
                      return false;
                  }
                  into = value;
                  return true;
              });
}

void OptionTable::addVariable(const std::string& group, std::string name, std::string help) {
    if (!hasGroup(group)) wrongTable("\"" + name + "\" names the group \"" + group + "\", which is not in the table");
    variables_.push_back({group, std::move(name), std::move(help)});
}

void OptionTable::addCheck(Check check) { checks_.push_back(std::move(check)); }

const OptionTable::Option* OptionTable::find(const std::string& name) const {
    for (const Option& option : options_)
        if (option.name == name) return &option;
    return nullptr;
}

std::vector<const OptionTable::Option*> OptionTable::optionsOf(const std::string& id) const {
    std::vector<const Option*> found;
    for (const Option& option : options_)
        if (option.group == id) found.push_back(&option);
    return found;
}

// Stops at the first error, and what earlier readers stored stays stored. An option given twice
// runs its reader twice.
bool OptionTable::parse(int argc, const char* const* argv, std::string& error) const {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        const Option* option = find(arg);
        if (!option) {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
        const char* value = nullptr;
        if (!option->argument.empty()) {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = arg + " needs a value (" + option->argument + ")";
                return false;
            }
            // Stepping i keeps the value from being looked up as an option. The next word is taken
            // whatever it looks like: in "--frames --help", --frames gets "--help".
            value = argv[++i];
        }
        if (!option->read(value, error)) return false;
    }
    // Run after the loop, so a check sees the final values whatever the order of the options.
    for (const Check& check : checks_)
        if (!check(error)) return false;
    return true;
}

// helpWanted is a reference because a reader may set the flag during parse; a copy would hold the
// old value. An error wins over help and gives 2, printed help gives 0, and -1 means neither
// happened.
int OptionTable::readCommandLine(int argc, const char* const* argv, const bool& helpWanted) const {
    std::string error;
    if (!parse(argc, argv, error)) {
        std::fprintf(stderr, "%s: %s\n%s", program_.c_str(), error.c_str(), usage().c_str());
        return 2;
    }
    if (!helpWanted) return -1;
    std::fputs(usage().c_str(), stdout);
    return 0;
}

std::string OptionTable::usage(int width) const {
    // Raised to 40 before the cast, so a negative width can't turn into a huge one.
    const std::size_t columns = static_cast<std::size_t>(std::max(width, 40));
    // The help texts start in one column for the whole text: past the longest name that fits in
    // a quarter of the width; a longer name puts its help on the next line.
    std::size_t column = 0;
    for (const Option& option : options_) column = std::max(column, shownName(option).size());
    for (const Variable& variable : variables_) column = std::max(column, variable.name.size());
    // The 4 is the indent of two plus the gap of two that entry asks for. At 80 columns a longest
    // name of 12 puts the help at 16; one of 30 would give 34 and is cut to 20.
    column = std::min(column + 4, columns / 4);

    std::string out = "usage: " + program_ + " [options]\n";
    for (const Group& group : groups_) {
        const std::vector<const Option*> listed = optionsOf(group.id);
        // A group with only variables gets no heading; variables are listed together at the end,
        // whatever their group.
        if (listed.empty()) continue;
        out += "\n" + group.title + ":\n";
        for (const Option* option : listed) out += entry(shownName(*option), option->help, column, columns);
    }
    if (!variables_.empty()) {
        out += "\nEnvironment:\n";
        for (const Variable& variable : variables_) out += entry(variable.name, variable.help, column, columns);
    }
    return out;
}

}  // namespace engine
