#pragma once
// The resource tree being written: every file goes through here, so the list of paths and the
// pictures for the contact sheet are collected on the way.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/generator/Canvas.h"

namespace content {

class Tree {
public:
    /// Writes into `root` (created when missing). A folder holding an earlier tree is emptied
    /// first; any other non-empty folder is refused.
    bool open(const std::string& root);
    const std::string& root() const { return root_; }

    /// Writes bytes at a resource path (folders are made as needed).
    bool write(const std::string& path, const std::vector<std::uint8_t>& bytes);
    bool write(const std::string& path, const std::string& text);
    /// Writes a picture as PNG and keeps it for the contact sheet.
    bool writePicture(const std::string& path, const Canvas& canvas, bool premultiplied = false);

    /// Every path written so far, in writing order.
    const std::vector<std::string>& paths() const { return paths_; }
    /// The standalone pictures written, by path.
    const std::map<std::string, Canvas>& pictures() const { return pictures_; }
    /// Keeps a piece (as drawn, before packing) for the contact sheet.
    void keepPiece(const std::string& name, const Canvas& canvas) { pieces_[name] = canvas; }
    const std::map<std::string, Canvas>& pieces() const { return pieces_; }

    /// False once any write failed.
    bool ok() const { return ok_; }

private:
    bool record(const std::string& path, bool written);
    std::string root_;
    std::vector<std::string> paths_;
    std::map<std::string, Canvas> pictures_;
    std::map<std::string, Canvas> pieces_;
    bool ok_ = true;
};

}  // namespace content
