#pragma once
// A program's command line in one table: every option once (its name, its argument, its help
// text and the group that reads it), the environment variables the program reads, one pass over
// argv, and the --help text printed from the table, group by group. A program builds its table
// from the groups it takes (the host's, the game's, a tool's own); anything else that describes
// the command line (a manual page, say) walks the same groups and entries.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class OptionTable {
public:
    /// Takes an option's value (nullptr for a switch); false with a message in `error` for a
    /// value it refuses.
    using Reader = std::function<bool(const char* value, std::string& error)>;
    /// Runs after every argument was read (a check across options); false with a message.
    using Check = std::function<bool(std::string& error)>;

    struct Group {
        std::string id;     ///< who reads the group's options ("host", "game", ...)
        std::string title;  ///< the heading --help shows above them
    };
    struct Option {
        std::string group;     ///< the id of the group that reads it
        std::string name;      ///< "--frames"
        std::string argument;  ///< what follows the name ("N", "FILE"); empty for a switch
        std::string help;      ///< what it does, one paragraph without line breaks
        Reader read;
    };
    struct Variable {
        std::string group;  ///< the id of the group whose code reads it
        std::string name;   ///< "XDG_DATA_HOME"
        std::string help;   ///< one paragraph without line breaks
    };

    /// `program` is the name the usage line shows ("blockgrin").
    explicit OptionTable(std::string program);

    /// A group of options; groups are listed in the order they were added.
    void addGroup(std::string id, std::string title);
    /// An option that takes a value, read by `read`; `group` must have been added.
    void addOption(const std::string& group, std::string name, std::string argument, std::string help, Reader read);
    /// An option without a value: `set` runs when it is given.
    void addSwitch(const std::string& group, std::string name, std::string help, std::function<void()> set);
    /// An option whose value is a text stored in `into` (which must outlive the table); an empty
    /// value is refused with "NAME wants WANTED" ("--log wants a file").
    void addText(const std::string& group, std::string name, std::string argument, std::string help, std::string& into,
                 std::string wanted);
    /// An environment variable the group's code reads (listed by --help, not parsed).
    void addVariable(const std::string& group, std::string name, std::string help);
    /// A check that runs once every argument has been read.
    void addCheck(Check check);

    /// Reads every argument of argv[1..argc) in one pass, then runs the checks. False with a
    /// message in `error` at an unknown option, a missing value, a refused value or a failed check.
    bool parse(int argc, const char* const* argv, std::string& error) const;

    /// parse() for a program's main: -1 to go on; else the exit status, 2 after a wrong option
    /// ("PROGRAM: message" and the usage on standard error), 0 when `helpWanted` is set once the
    /// arguments are read (the usage on standard output).
    int readCommandLine(int argc, const char* const* argv, const bool& helpWanted) const;

    const std::string& program() const { return program_; }
    const std::vector<Group>& groups() const { return groups_; }
    /// Every option, in the order added.
    const std::vector<Option>& options() const { return options_; }
    const std::vector<Variable>& variables() const { return variables_; }
    /// The options of the group `id`, in the order added.
    std::vector<const Option*> optionsOf(const std::string& id) const;
    /// The option named `name`, or nullptr.
    const Option* find(const std::string& name) const;

    /// The --help text: the usage line, each group's heading and options, then the environment
    /// variables, with the help texts wrapped to `width` columns.
    std::string usage(int width = 100) const;

private:
    bool hasGroup(const std::string& id) const;

    std::string program_;
    std::vector<Group> groups_;
    std::vector<Option> options_;
    std::vector<Variable> variables_;
    std::vector<Check> checks_;
};

}  // namespace engine
