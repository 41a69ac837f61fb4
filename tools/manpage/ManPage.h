#pragma once
// The manual page of a program, in roff (man(7)), written from its option table: NAME, SYNOPSIS,
// DESCRIPTION, one OPTIONS subsection per group, ENVIRONMENT, FILES.

#include <string>

#include "engine/host/OptionTable.h"

struct ManPageText {
    std::string section = "6";  ///< 6: games
    std::string version;        ///< shown in the footer ("blockgrin 0.1")
    std::string summary;        ///< the NAME line's text after the dash
    std::string description;    ///< paragraphs separated by blank lines
    std::string files;          ///< paragraphs: "PATH\tWHAT", one an entry
};

/// The page for `table`'s program; texts are escaped for roff (backslashes, leading dots and
/// quotes, hyphens of option names).
std::string manPage(const engine::OptionTable& table, const ManPageText& text);
