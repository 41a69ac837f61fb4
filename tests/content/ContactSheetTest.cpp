// The contact sheets a developer checks the art with: font samples stay in their columns, the
// privacy button's place shows on the title page only, the parkour board fills its page.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/support/ContentFiles.h"

using namespace content_test;
namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

class Picture {
public:
    explicit Picture(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded) surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        if (loaded) SDL_FreeSurface(loaded);
    }
    ~Picture() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// The pages the layout lists for the contact sheet, in order, with their backgrounds.
std::vector<std::pair<std::string, std::string>> layoutPages() {
    std::ifstream in(layoutPath());
    std::vector<std::pair<std::string, std::string>> pages;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word, name, background;
        if (words >> word >> name >> background && word == "page") pages.emplace_back(name, background);
    }
    return pages;
}

class ContactSheets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = fs::temp_directory_path() / ("blockgrin-contact-" + std::to_string(::getpid()));
        status = runProgram({generatorPath(), "--out", (folder / "res").string(), "--layout", layoutPath(), "--fonts",
                             fontsDir(), "--contact-sheet", folder.string()});
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static fs::path folder;
    static int status;
};
fs::path ContactSheets::folder;
int ContactSheets::status = -1;

const Rgb kSheetGround{45, 45, 52};

TEST_F(ContactSheets, FontSamplesStayInsideTheirColumn) {
    ASSERT_EQ(status, 0);
    Picture fonts((folder / "fonts.png").string());
    ASSERT_TRUE(fonts.loaded());
    // The light column ends at x 690, the dark one starts at 710: nothing is drawn between.
    for (int y = 0; y < fonts.height(); ++y) {
        for (int x = 692; x < 708; ++x) {
            if (fonts.at(x, y) == kSheetGround) continue;
            // The baseline marks cross the gap on purpose: thin and blue.
            const Rgb p = fonts.at(x, y);
            ASSERT_TRUE(p.b > p.r + 40) << "a sample spills over at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(ContactSheets, PrivacyPlaceOnTheTitlePageOnlyAndTheParkourBoardFillsItsPage) {
    ASSERT_EQ(status, 0);
    Picture pages((folder / "pages.png").string());
    ASSERT_TRUE(pages.loaded());
    const auto list = layoutPages();
    ASSERT_FALSE(list.empty());
    // Each page is a 360 x 640 panel at x 20 + 380 i, y 40; the privacy place is its bottom centre.
    auto panelX = [](std::size_t i) { return 20 + 380 * int(i); };
    const int spotY = 40 + 628;
    std::size_t title = list.size(), modes = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& [name, background] = list[i];
        if (name == "title") title = i;
        if (name == "modes") modes = i;
        if (background.rfind('#', 0) == 0) {
            const Rgb ground{std::stoi(background.substr(1, 2), nullptr, 16), std::stoi(background.substr(3, 2), nullptr, 16),
                             std::stoi(background.substr(5, 2), nullptr, 16)};
            EXPECT_EQ(pages.at(panelX(i) + 180, spotY), ground) << name << " shows a privacy place";
        }
        if (background == "parkour") {
            // The bottom rows of the board are lanes and strips, not the black under them.
            for (int y = 40 + 600; y < 40 + 640; ++y) {
                const Rgb lane = pages.at(panelX(i) + 64, y);
                EXPECT_GT(lane.r + lane.g + lane.b, 300) << name << " row " << y;
            }
        }
    }
    ASSERT_LT(title, list.size());
    ASSERT_LT(modes, list.size());
    // The title and the mode page share their board background; only the title has the place.
    EXPECT_FALSE(pages.at(panelX(title) + 180, spotY) == pages.at(panelX(modes) + 180, spotY));
}

}  // namespace
