#pragma once
// What the page's JavaScript (app/web/shell/page.js) does for the game: vibration, handing a file
// to the player as a download, flushing the saved progress to the browser's store, and the
// address's query. Only the browser build links this.
#include <cstdint>
#include <string>
#include <string_view>

namespace gf::web {

// navigator.vibrate where the device has it; nothing elsewhere.
void vibrate(int milliseconds);
// Offers `bytes` to the player as a file called `name`.
void download(std::string_view name, std::string_view mime, const void* bytes, size_t size);
// Offers the canvas's picture to the player as a JPEG file called `name`.
void downloadCanvas(std::string_view name);
// Shows a line that reaches the player at the bottom of the page (and in the console).
void showNote(std::string_view line);
// Writes the data folder to IndexedDB (at once, or after the write in progress).
void flushStorage();
// Another tab of the page holds the store: this one read it and keeps nothing.
bool storeShared();
// The value of `name` in the page's address (`?autoplay&seed=3`): empty when it has none, and
// `missing` when the address does not name it at all.
std::string queryValue(std::string_view name, std::string_view missing = {});

}  // namespace gf::web
