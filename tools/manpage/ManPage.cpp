/*
 * Builds the whole page in memory as one string, walking the option table in its own group order
 * and adding the caller's texts around it. Names, titles and help texts pass through roff() on the
 * way, while the macros are written as they are. Options, variables and files that do not exist
 * leave no empty heading behind.
 */
#include "tools/manpage/ManPage.h"

#include <sstream>

namespace {

// Escapes a text for a roff text line: backslashes doubled, hyphens as \- so that option names
// copy and search as typed, and a line that would start with a control character guarded.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // \& prints nothing but stops roff from reading the line as a request: ".store" becomes
    // "\&.store".
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out = "\\&" + out;
    return out;
}

// Changes ASCII letters only; other bytes, such as those of UTF-8 sequences, pass unchanged
// whatever the locale.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Paragraphs separated by blank lines, each as a .PP of escaped text.
void paragraphs(std::ostringstream& out, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    // True while a paragraph is running, so several blank lines in a row still start just one new
    // .PP, and leading ones add nothing.
    bool open = false;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            open = false;
            continue;
        }
        if (!open) out << ".PP\n";
        open = true;
        out << roff(line) << "\n";
    }
}

}  // namespace

std::string manPage(const engine::OptionTable& table, const ManPageText& text) {
    std::ostringstream out;
    const std::string& name = table.program();
    // The empty third argument is the page's date, left blank.
    out << ".TH " << upper(name) << " " << text.section << " \"\" \"" << roff(text.version) << "\" \"Games\"\n";
    out << ".SH NAME\n" << roff(name) << " \\- " << roff(text.summary) << "\n";
    out << ".SH SYNOPSIS\n.B " << roff(name) << "\n.RI [ options ]\n";
    out << ".SH DESCRIPTION\n";
    paragraphs(out, text.description);
    out << ".SH OPTIONS\n";
    for (const auto& group : table.groups()) {
        const auto options = table.optionsOf(group.id);
        if (options.empty()) continue;
        out << ".SS " << roff(group.title) << "\n";
        for (const auto* option : options) {
            // .TP takes the next line as the tag and the one after it as the indented text, so the
            // name and its argument must share a line.
            out << ".TP\n\\fB" << roff(option->name) << "\\fR";
            if (!option->argument.empty()) out << " \\fI" << roff(option->argument) << "\\fR";
            out << "\n" << roff(option->help) << "\n";
        }
    }
    if (!table.variables().empty()) {
        out << ".SH ENVIRONMENT\n";
        for (const auto& variable : table.variables()) {
            out << ".TP\n.B " << roff(variable.name) << "\n" << roff(variable.help) << "\n";
        }
    }
    if (!text.files.empty()) {
        out << ".SH FILES\n";
        std::istringstream lines(text.files);
        std::string line;
        while (std::getline(lines, line)) {
            const auto tab = line.find('\t');
            // A line without a tab, blank ones included, is no entry and is skipped. Only the
            // first tab splits, so later ones stay in the description.
            if (tab == std::string::npos) continue;
            out << ".TP\n.I " << roff(line.substr(0, tab)) << "\n" << roff(line.substr(tab + 1)) << "\n";
        }
    }
    return out.str();
}
