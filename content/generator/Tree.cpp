/*
 * Prepares the output folder and writes files into it, keeping a record on the way. Opening comes
 * first, as it sets the root that later paths are joined to. Files and pictures alike get their
 * parent folders made and end in one shared step, which notes the path on success, or reports the
 * failure and clears the overall flag for good.
 */
#include "content/generator/Tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace content {

bool Tree::open(const std::string& root) {
    root_ = root;
    std::error_code ec;
    if (fs::exists(root_, ec)) {
        // Only a folder that is empty or holds an earlier resource tree is cleared.
        bool empty = fs::is_directory(root_, ec) && fs::directory_iterator(root_, ec) == fs::directory_iterator();
        // Either mark is enough, so a tree with sheets but no zebfiles.dat is cleared as well. A
        // plain file at the root has neither and is refused.
        bool earlier = fs::exists(fs::path(root_) / "zebfiles.dat", ec) || fs::is_directory(fs::path(root_) / "sheets", ec);
        if (!empty && !earlier) {
            std::fprintf(stderr, "content: %s is not empty and holds no resource tree; not touching it\n", root_.c_str());
            ok_ = false;
            return false;
        }
        for (const auto& entry : fs::directory_iterator(root_, ec)) fs::remove_all(entry.path(), ec);
    }
    fs::create_directories(root_, ec);
    if (!fs::is_directory(root_, ec)) {
        std::fprintf(stderr, "content: cannot make the folder %s\n", root_.c_str());
        ok_ = false;
    }
    return ok_;
}

bool Tree::record(const std::string& path, bool written) {
    if (!written) {
        std::fprintf(stderr, "content: cannot write %s/%s\n", root_.c_str(), path.c_str());
        ok_ = false;
        return false;
    }
    paths_.push_back(path);
    return true;
}

bool Tree::write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    fs::path full = fs::path(root_) / path;
    std::error_code ec;
    // An error here needs no check of its own: without the folder the stream fails to open, and
    // record reports that.
    fs::create_directories(full.parent_path(), ec);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return record(path, static_cast<bool>(out));
}

bool Tree::write(const std::string& path, const std::string& text) {
    return write(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool Tree::writePicture(const std::string& path, const Canvas& canvas, bool premultiplied) {
    fs::path full = fs::path(root_) / path;
    std::error_code ec;
    fs::create_directories(full.parent_path(), ec);
    // A later picture at the same path replaces this one.
    pictures_[path] = canvas;
    return record(path, canvas.savePng(full.string(), premultiplied));
}

}  // namespace content
