/*
 * Carries calls from C++ to the page's JavaScript. The EM_JS bodies see strings and buffers as
 * offsets into the wasm heap, so the gf::web functions first turn each string_view into a
 * terminated std::string, a temporary that lives until the call returns. Only queryValue and
 * storeShared bring an answer back.
 */
#include "platform/web/page_bridge.hpp"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(void, gf_page_vibrate, (int ms), {
    if (navigator.vibrate) navigator.vibrate(ms);
});
// slice() copies the bytes out of the heap, so the caller may reuse its buffer once this returns.
EM_JS(void, gf_page_download, (const char* name, const char* mime, const void* bytes, int size), {
    Module.gfDownload(UTF8ToString(name), UTF8ToString(mime), HEAPU8.slice(bytes, bytes + size));
});
// The name is decoded before toBlob(), because the callback runs after this call has returned and
// the C string may be gone by then.
EM_JS(void, gf_page_download_canvas, (const char* name), {
    const file = UTF8ToString(name);
    Module.canvas.toBlob(function (blob) {
        if (!blob) return;
        blob.arrayBuffer().then(function (buffer) {
            Module.gfDownload(file, 'image/jpeg', new Uint8Array(buffer));
        });
    }, 'image/jpeg', 0.9);
});
EM_JS(void, gf_page_note, (const char* line), {
    Module.gfNote(UTF8ToString(line));
});
EM_JS(void, gf_page_flush, (), {
    Module.gfFlushStorage();
});
// The answer is a new heap block, the value's UTF-8 length plus one for the terminator; the caller
// owns it and must free it.
EM_JS(char*, gf_page_query, (const char* name, const char* missing), {
    const params = new URLSearchParams(location.search);
    const key = UTF8ToString(name);
    const value = params.has(key) ? params.get(key) : UTF8ToString(missing);
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});
EM_JS(int, gf_page_store_shared, (), {
    return Module.gfStorageShared ? 1 : 0;
});
// clang-format on

namespace gf::web {

void vibrate(int milliseconds) {
    if (milliseconds > 0) gf_page_vibrate(milliseconds);
}

void download(std::string_view name, std::string_view mime, const void* bytes, size_t size) {
    gf_page_download(std::string(name).c_str(), std::string(mime).c_str(), bytes, int(size));
}

void downloadCanvas(std::string_view name) {
    gf_page_download_canvas(std::string(name).c_str());
}

void showNote(std::string_view line) {
    gf_page_note(std::string(line).c_str());
}

void flushStorage() {
    gf_page_flush();
}

bool storeShared() {
    return gf_page_store_shared() != 0;
}

std::string queryValue(std::string_view name, std::string_view missing) {
    char* raw = gf_page_query(std::string(name).c_str(), std::string(missing).c_str());
    std::string value(raw);
    std::free(raw);
    return value;
}

}  // namespace gf::web
