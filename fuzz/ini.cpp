// The INI parser on hostile bytes: a sections map or an empty map with a message box, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zeb/platform/ZebIni.h"
#include "zeb/zebos/desktop/ZebOsDesktop.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zeb_osSetLogHook([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zeb_osClearRecordedMsgBoxes();
    const ZebIniSections sections = zeb_iniParse(engine::ByteBuffer(data, size), "fuzz.ini");
    const bool failed = sections.empty();
    // A parse either succeeds silently, with the default section, or fails with one box.
    if (failed != (zeb_osRecordedMsgBoxes().size() == 1)) std::abort();
    if (!failed && sections.count("") != 1) std::abort();
    return 0;
}
