#include "platform/sdl/font_files.hpp"

#include <filesystem>
#include <system_error>

#if GF_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace gf::sdl {
namespace {

bool readable(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

#if GF_HAVE_FONTCONFIG
// The file of the best match for the pattern, or "" when there is none.
std::string match(FcConfig* config, const char* pattern) {
    std::string file;
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return file;
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = FcFontMatch(config, p, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(p);
    return file;
}
#endif

}  // namespace

FontFiles findFontFiles() {
    FontFiles f;
#if GF_HAVE_FONTCONFIG
    // A configuration of our own, freed again: nothing of fontconfig stays behind.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        f.regular = match(config, "DejaVu Sans:style=Book");
        f.bold = match(config, "DejaVu Sans:style=Bold");
        FcConfigDestroy(config);
    }
#endif
    if (!readable(f.regular)) f.regular = GF_FONT_PATH;
    if (!readable(f.bold)) f.bold = GF_FONT_BOLD_PATH;
    return f;
}

}  // namespace gf::sdl
