// The tune: one note per black tile tapped, from one fixed melody that wraps after its last note.

#include "engine/audio/AudioEngine.h"
#include "game/records/PageData.h"
#include "game/tiles/moverbase.h"

unsigned moverdata::music_id = 0;

const char* const moverdata::kTune =
    "22125555555355552212555655223335865666656655365556653322222125556653365522125556552233358666666566868888868999958766666677775659aabaa879abb888556888665699955688888886699999995baba55598987cccc8889888989aaaaa6cc6ccbaaaaaba98686a8888689995baba55598987cccc8889888989aaaaacccccbaaaaaba98886a88886689999588788";

namespace {
// '1'..'9' give 2..10, 'a'..'z' give 11..36, anything else 0.
int noteIndex(char c) {
    if (c >= '1' && c <= '9') return c - 47;
    if (c >= 'a' && c <= 'z') return c - 86;
    return 0;
}
}  // namespace

void moverdata::play_black_music(moverbase*) {
    if (PageData::getInstance()->sound_on == 0) return;
    const int index = noteIndex(kTune[music_id % kTuneLength]);
    music_id = (music_id + 1) % kTuneLength;
    playblackmusic(index);
}

namespace {
// The note file of `index`: "music/NN.mp3" with NN = index % 14 + 21, written in place.
const char* noteFile(int index) {
    static char file[] = "music/00.mp3";
    const int n = index % 14 + 21;
    // n lies in 8..34 for any int index.
    file[6] = static_cast<char>('0' + (n / 10) % 10);
    file[7] = static_cast<char>('0' + n % 10);
    return file;
}
}  // namespace

void playblackmusic(int index) { engine::AudioEngine::instance().playEffect(noteFile(index), false, 1.0f, 0.0f, 1.0f); }

void preloadblackmusic() {
    bool loaded[14] = {};
    for (unsigned i = 0; i < moverdata::kTuneLength; ++i) {
        const int n = noteIndex(moverdata::kTune[i]) % 14;
        if (loaded[n]) continue;
        loaded[n] = true;
        engine::AudioEngine::instance().preloadEffect(noteFile(n));
    }
}
